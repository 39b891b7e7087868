// Pictures of the main window on a real X server (Xvfb), written to
// "<build dir>/screenshots/window/" for people to look at: the empty library, idle,
// preparing, paused, the sidebar's richer states, the options menu, the network-share sheet
// and the notice. None may be blank, and no symbol may be missing.
#include "Screenshot.h"
#include "WindowFootage.h"
#include "WindowSetup.h"

#include "QuorvCore/Catalogue/Catalogue.h"

#include <QtTest>

namespace quorv {

class WindowScreenTests : public QObject {
    Q_OBJECT

private slots:
    void emptyLibraryAndSheets();
    void libraryStates();
};

namespace {

bool save(test::WindowScene& scene, const char* name)
{
    QTest::qWait(150); // images come from the symbol provider's thread
    return test::saveScreenshot(scene.window(), QStringLiteral("window"), QString::fromLatin1(name));
}

} // namespace

void WindowScreenTests::emptyLibraryAndSheets()
{
    test::WindowSetup setup(true);
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    QVERIFY(save(*scene, "empty-library"));

    model.connectNAS();
    QTRY_VERIFY(scene->find(QStringLiteral("networkShareSheet"))->property("opened").toBool());
    QVERIFY(save(*scene, "network-share-sheet"));
    model.setMessage(QStringLiteral("Enter an SMB address such as smb://server/share."));
    QTRY_VERIFY(scene->find(QStringLiteral("noticeAlert"))->property("opened").toBool());
    QVERIFY(save(*scene, "notice"));
    QCOMPARE(scene->missingSymbols(), QStringList());
}

void WindowScreenTests::libraryStates()
{
    test::WindowSetup setup;
    QVERIFY(setup.start());
    AppModel& model = setup.model();

    // An offline network source and a collection beside the footage.
    test::TempDir share;
    LibraryRoot candidate = Catalogue::prepareRoot(share.path());
    candidate.name = "Studio";
    candidate.sourceType = "nas";
    candidate.remountURL = "smb://server/share";
    const LibraryRoot root = model.catalogue().registerRoot(candidate);
    model.catalogue().setAvailability(root.id, false, std::nullopt);
    bool reloaded = false;
    model.reload([&] { reloaded = true; });
    QTRY_VERIFY(reloaded);
    LibraryCollection trips;
    trips.id = "C1";
    trips.name = "Harbour trips";
    trips.clipCount = 2;
    model.setCollections({trips});

    auto scene = setup.window();
    QVERIFY(save(*scene, "idle"));
    model.selectLibrary(std::optional(QString::fromStdString(test::windowFootage().rootID())),
                        std::optional(QString::fromStdString(test::windowFootage().rootID() + ":A/B")));
    QVERIFY(save(*scene, "sidebar-folder-selected"));

    model.receive(model.snapshot(), test::runProgress(false, "A/B", "A/B/a.b.mov", 3));
    QVERIFY(save(*scene, "preparing"));
    model.receive(model.snapshot(), IndexProgress());
    model.setPaused(true);
    QVERIFY(save(*scene, "paused"));
    model.setPaused(false);

    scene->click(scene->item(QStringLiteral("optionsButton")));
    QTRY_VERIFY(scene->find(QStringLiteral("optionsMenu"))->property("opened").toBool());
    QVERIFY(save(*scene, "options-menu"));
    QCOMPARE(scene->missingSymbols(), QStringList());
}

} // namespace quorv

QTEST_MAIN(quorv::WindowScreenTests)
#include "WindowScreenTests.moc"
