// The Shotlists page and the shotlist editor in the real window under Xvfb: screenshots of the
// empty page, the overview, the empty editor and an editor with shots, details and inspector.
#include "OrganisationSupport.h"
#include "Screenshot.h"
#include "ShotlistFootage.h"
#include "ShotlistWindow.h"

#include <QtTest>

namespace quorv {

class ShotlistScreenTests : public QObject {
    Q_OBJECT

private slots:
    void pageAndEditorScreenshots();
};

namespace {

const QString kArea = QStringLiteral("shotlists");

} // namespace

void ShotlistScreenTests::pageAndEditorScreenshots()
{
    test::ShotlistWindow window;
    QVERIFY(window.start());
    AppModel& model = window.model();
    test::WindowScene& scene = window.scene();
    QVERIFY(window.showPage());
    QTRY_VERIFY(scene.item(QStringLiteral("paperTile")));
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("shotlists-empty")));

    const std::string collection = model.catalogue().createCollection("Coast");
    model.catalogue().createShotlist("Harbour morning", collection);
    const std::string empty = window.makeShotlist("Still to shoot", {});
    const std::string list = window.makeShotlist("Beach day", {"Beach_02.mov", "", "Ten.mp4", "A001.mov", "Diary.mp4", "Ten.mp4"});
    QTRY_COMPARE(window.items(QStringLiteral("shotlistCard")).size(), std::size_t(3));
    QTest::qWait(300); // the stills arrive
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("shotlists-overview")));

    QVERIFY(window.openEditor(empty));
    QTRY_COMPARE(window.items(QStringLiteral("candidateTile")).size(), std::size_t(5));
    QTest::qWait(300);
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("shotlist-editor-empty")));

    QVERIFY(window.openEditor(list));
    const std::vector<std::string> ids = window.shotIDs(list);
    model.catalogue().annotateShot(ids[0], "Establish", "Wide, from the pier");
    QVERIFY(test::settle(model));
    bool refreshed = false;
    model.refreshOrganization([&refreshed] { refreshed = true; });
    QTRY_VERIFY(refreshed);
    scene.click(scene.item(QStringLiteral("detailsSwitch")));
    scene.click(test::ShotlistWindow::child(window.tile(ids[0]), QStringLiteral("shotBodyArea")));
    QTRY_VERIFY(scene.item(QStringLiteral("shotInspector")));
    QTest::qWait(300);
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("shotlist-editor")));
    QVERIFY(scene.missingSymbols().isEmpty());
}

} // namespace quorv

QTEST_MAIN(quorv::ShotlistScreenTests)
#include "ShotlistScreenTests.moc"
