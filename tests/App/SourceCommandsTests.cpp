// The model's source commands over real catalogues: mounting a typed share address,
// revealing a clip's file through a stand-in file manager, the source file URL as the views
// ask for it, and choosing what the archive shows.
#include "FileManagerStandIn.h"
#include "LibraryCopy.h"
#include "ModelFixture.h"

#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/GeneratedLibrary.h"
#include "TestSupport/TempDir.h"

#include <QDesktopServices>
#include <QtTest>

#include <filesystem>

using namespace quorv;
using namespace quorv::test;

namespace {

// Records what QDesktopServices::openUrl hands over for a scheme.
class OpenedURLs : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its name, so open has to remain a slot that takes one QUrl. Until
    // the object is destroyed, addresses of these schemes come here and not to the desktop.
    explicit OpenedURLs(const QStringList& schemes) : schemes_(schemes)
    {
        for (const QString& scheme : schemes_)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Handlers are registered for the whole process. Left in place, they would point to a
    // destroyed object, and the test that expects no program for smb could not work.
    ~OpenedURLs() override
    {
        for (const QString& scheme : schemes_)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }

private:
    QStringList schemes_;
};

// Turns "no URL" into an invalid QVariant, so both overloads of sourceURL can be compared with the
// same expected value.
QVariant noneOrURL(const std::optional<QUrl>& url)
{
    return url ? QVariant(*url) : QVariant();
}

// A footage folder scanned into a catalogue (not prepared): "Trips/Beach 02 é.mp4" and
// "gone.mp4", with a model on its storage.
struct ScannedLibrary {
    GeneratedLibrary library;
    // Declared after the library, so the model is destroyed before the storage it works on.
    std::unique_ptr<ModelFixture> fixture;

    // The model is made after the scan, so both clips are already in the catalogue when it starts.
    // Callers still have to wait for the start-up before they ask for a clip.
    ScannedLibrary()
    {
        library.addFile(testPatternClip(1.0, 160, 90, "a.mp4"), "Trips/Beach 02 é.mp4");
        library.addFile(testPatternClip(1.0, 160, 90, "b.mp4"), "gone.mp4");
        library.scan();
        fixture = std::make_unique<ModelFixture>(modelOptions(library.storage()));
    }

    AppModel& model() { return fixture->model(); }

    // Returns a copy, because the tests go on using a clip after the model has moved to a newer
    // snapshot. An unknown path gives an empty Clip.
    Clip clip(const std::string& relativePath)
    {
        const Clip* found = model().snapshot().clip(library.clipID(relativePath));
        return found ? *found : Clip{};
    }

    // Waits until the model shows the catalogue's current generation.
    bool caughtUp()
    {
        // Read once, before the wait. The test must not write to the catalogue meanwhile, or the
        // two generations might never be equal.
        const std::int64_t generation = library.catalogue().generation();
        return QTest::qWaitFor([&] { return model().snapshot().generation() == generation; }, 10'000);
    }
};

} // namespace

class SourceCommandsTests : public QObject {
    Q_OBJECT

private slots:
    void mountNASOpensOnlySMBAddressesWithoutCredentials_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened"); // empty: the SMB notice, nothing opened
        QTest::newRow("credentials, query and fragment") << "smb://U:p@SERVER/share?x#y" << "smb://server/share";
        QTest::newRow("upper-case scheme") << "SMB://host/s" << "smb://host/s";
        QTest::newRow("another share scheme") << "afp://host/x" << "";
        QTest::newRow("no scheme") << "server/share" << "";
        QTest::newRow("no host") << "smb://" << "";
        QTest::newRow("not a URL") << "::" << "";
    }

    void mountNASOpensOnlySMBAddressesWithoutCredentials()
    {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        TempDir storage;
        ModelFixture fixture(modelOptions(storage.path()));
        QVERIFY(fixture.waitForStartup());
        AppModel& model = fixture.model();
        // afp is caught too, so that an afp address opened by mistake is recorded here and not
        // passed to the desktop.
        OpenedURLs urls({QStringLiteral("smb"), QStringLiteral("afp")});

        model.connectNAS();
        QVERIFY(model.showNASConnection());
        model.setNasAddress(typed);
        model.mountNAS();

        // The connection panel stays open whether or not the address was accepted.
        QVERIFY(model.showNASConnection());
        if (opened.isEmpty()) {
            QVERIFY(urls.urls.isEmpty());
            QCOMPARE(model.message(), QStringLiteral("Enter an SMB address, such as smb://server/share."));
        } else {
            // Compares the whole list, so the address must have been opened exactly once.
            QCOMPARE(urls.urls, QList<QUrl>{QUrl(opened)});
            QCOMPARE(model.message(), std::nullopt);
        }
    }

    // No handler is registered here, so the request goes to the desktop. The test needs an
    // environment where no program takes smb addresses.
    void mountNASWhereNoProgramOpensSharesGivesTheLinuxNotice()
    {
        TempDir storage;
        ModelFixture fixture(modelOptions(storage.path()));
        QVERIFY(fixture.waitForStartup());
        fixture.model().setNasAddress(QStringLiteral("smb://nas/footage"));
        fixture.model().mountNAS();
        QCOMPARE(fixture.model().message(), QStringLiteral("No program on this computer opens smb://nas/footage."));
    }

    void aFolderThatIsNotOnThisComputerIsRefused()
    {
        TempDir storage;
        ModelFixture fixture(modelOptions(storage.path()));
        QVERIFY(fixture.waitForStartup());
        // The address is well formed but names no local file, which is what the refusal turns on.
        fixture.model().addFolder(QUrl(QStringLiteral("smb://nas/footage")));
        QCOMPARE(fixture.model().message(), QStringLiteral("Drop a footage folder or drive to add it to your library."));
        // The refusal must also leave the catalogue without a new root.
        QVERIFY(fixture.model().catalogue().roots().empty());
    }

    void revealShowsTheSourceFileInTheFileManager()
    {
        ScannedLibrary scanned;
        QVERIFY(scanned.fixture->waitForStartup());
        FileManagerStandIn fileManager;
        // Checked first, so a failed registration shows up here and not as a time-out further
        // down.
        QVERIFY(fileManager.registered());

        scanned.model().reveal(scanned.clip("Trips/Beach 02 é.mp4"));
        QTRY_COMPARE(fileManager.shown.size(), 1);
        const QString footage = QString::fromStdString(scanned.library.footage().string());
        // The file manager gets an encoded URL. Each space becomes %20, so " 02" reads %2002, and
        // é becomes its two UTF-8 bytes, %C3%A9.
        QCOMPARE(fileManager.shown.first(),
                 QStringList{QStringLiteral("file://") + footage + QStringLiteral("/Trips/Beach%2002%20%C3%A9.mp4")});
        QCOMPARE(scanned.model().message(), std::nullopt);
    }

    void revealOfAClipWhoseSourceIsOfflineGivesTheContentError()
    {
        ScannedLibrary scanned;
        QVERIFY(scanned.fixture->waitForStartup());
        FileManagerStandIn fileManager;
        // Taken while the source is still online, as a view would hold it.
        const Clip clip = scanned.clip("gone.mp4");
        // Really away, so that no look-up finds the folder again meanwhile.
        const std::filesystem::path away = scanned.library.footage().string() + ".away";
        std::filesystem::rename(scanned.library.footage(), away);
        // The folder is gone from the disk and the catalogue records the root as offline, so both
        // agree.
        scanned.library.catalogue().setAvailability(scanned.library.rootID(), false, std::nullopt);

        scanned.model().reveal(clip);
        // The notice arrives later through the event loop, so the test polls for it, for up to 30
        // s.
        QTRY_VERIFY_WITH_TIMEOUT(scanned.model().message().has_value(), 30'000);
        // The expected text comes from the error type itself, so a new wording needs no change
        // here.
        QCOMPARE(*scanned.model().message(),
                 QString::fromUtf8(ContentAccessError(ContentAccessError::Code::sourceOffline).what()));
        QVERIFY(fileManager.shown.isEmpty());
        // Puts the footage back in its own place before the library is torn down.
        std::filesystem::rename(away, scanned.library.footage());
    }

    void sourceURLAnswersFromTheCatalogueAndTheSnapshot()
    {
        ScannedLibrary scanned;
        QVERIFY(scanned.fixture->waitForStartup());
        AppModel& model = scanned.model();
        // Both clips are copied before anything changes; the later steps ask again with these
        // older values.
        const Clip beach = scanned.clip("Trips/Beach 02 é.mp4");
        const Clip gone = scanned.clip("gone.mp4");
        const std::filesystem::path beachFile = scanned.library.footage() / "Trips" / "Beach 02 é.mp4";
        const QVariant beachURL = QUrl::fromLocalFile(QString::fromStdString(beachFile.string()));

        QCOMPARE(noneOrURL(model.sourceURL(beach)), beachURL);
        QCOMPARE(noneOrURL(model.sourceURL(beach)), beachURL); // the kept answer
        Clip olderRevision = beach;
        // Only the exact revision gets an answer. One below and one above both give none, even
        // though the file is there and its URL was just given.
        olderRevision.revision = beach.revision - 1;
        Clip newerRevision = beach;
        newerRevision.revision = beach.revision + 1;
        QCOMPARE(noneOrURL(model.sourceURL(olderRevision)), QVariant());
        QCOMPARE(noneOrURL(model.sourceURL(newerRevision)), QVariant());
        // The overload for the views takes the wrapped clip and returns a QVariant directly.
        QCOMPARE(model.sourceURL(qml::Clip(beach)), beachURL);

        // Removed: its file is gone at the next scan.
        std::filesystem::remove(scanned.library.footage() / "gone.mp4");
        scanned.library.scan();
        // Without this wait the model might still answer from the snapshot taken before the scan.
        QVERIFY(scanned.caughtUp());
        // The clip held from earlier no longer leads to a file, while its neighbour is unaffected.
        QCOMPARE(noneOrURL(model.sourceURL(gone)), QVariant());
        QCOMPARE(noneOrURL(model.sourceURL(beach)), beachURL);

        // Offline: the clip as the views held it, and as the new snapshot has it ("missing").
        const std::filesystem::path away = scanned.library.footage().string() + ".away";
        std::filesystem::rename(scanned.library.footage(), away);
        scanned.library.catalogue().setAvailability(scanned.library.rootID(), false, std::nullopt);
        QVERIFY(scanned.caughtUp());
        // The URL was given out several times before, so this shows that a kept answer does not
        // outlast the source going offline.
        QCOMPARE(noneOrURL(model.sourceURL(beach)), QVariant());
        const Clip missing = scanned.clip("Trips/Beach 02 é.mp4");
        QCOMPARE(missing.status, std::string("missing"));
        QCOMPARE(noneOrURL(model.sourceURL(missing)), QVariant());

        // Back online.
        std::filesystem::rename(away, scanned.library.footage());
        scanned.library.catalogue().setAvailability(scanned.library.rootID(), true, std::nullopt);
        QVERIFY(scanned.caughtUp());
        // The clip is read again from the new snapshot, and the URL is the same as before the
        // outage.
        QCOMPARE(noneOrURL(model.sourceURL(scanned.clip("Trips/Beach 02 é.mp4"))), beachURL);
    }

    // First moves each setting away from what selectLibrary should leave, so that a value it
    // forgets to reset shows up.
    void selectLibraryResetsTheViewToTheArchive()
    {
        LibraryCopy library;
        ModelFixture fixture(modelOptions(library.storage()));
        QVERIFY(fixture.waitForStartup());
        AppModel& model = fixture.model();
        model.setSelectedClipID(QString::fromStdString(LibraryCopy::clipID("a.mp4")));
        model.setPage(LibraryPage::Shotlists);
        // What these two IDs name does not matter, just whether they are cleared.
        model.setSelectedShotlistID(QStringLiteral("list"));
        model.setSelectedCollectionID(QStringLiteral("collection"));
        model.setFavoritesOnly(true);
        model.setShowOnlyIssues(true);
        model.setSearchMode(QStringLiteral("visual"));
        model.setSearchQuery(QStringLiteral("beach"));
        QCOMPARE(model.displayLimit(), 20);

        // The arguments are the root, the directory and whether to show only issues. An invalid
        // QVariant stands for no choice.
        model.selectLibrary(QVariant(QStringLiteral("root")), QVariant(), false);
        QCOMPARE(model.selectedClipID(), std::nullopt);
        QCOMPARE(model.page(), LibraryPage::Archive);
        QCOMPARE(model.selectedShotlistID(), std::nullopt);
        QCOMPARE(model.selectedCollectionID(), std::nullopt);
        QCOMPARE(model.favoritesOnly(), false);
        QCOMPARE(model.selectedRootID(), QStringLiteral("root"));
        QCOMPARE(model.selectedDirectoryID(), std::nullopt);
        QCOMPARE(model.showOnlyIssues(), false);
        // The limit rises from 20 to 100 although the search query is still set.
        QCOMPARE(model.displayLimit(), 100);
        // The search survives: query and mode are the two settings that selectLibrary leaves alone
        // here.
        QCOMPARE(model.searchQuery(), QStringLiteral("beach"));
        QCOMPARE(model.searchMode(), QStringLiteral("visual"));

        // The second call starts from a chosen root, so it shows that an invalid QVariant clears
        // one, and that the issues filter can be switched on this way.
        model.selectLibrary(QVariant(), QVariant(), true);
        QCOMPARE(model.selectedRootID(), std::nullopt);
        QCOMPARE(model.showOnlyIssues(), true);
    }
};

QTEST_MAIN(SourceCommandsTests)
#include "SourceCommandsTests.moc"
