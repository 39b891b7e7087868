// Start-up: the two errors that stop it, recovery that fails, the paused state, and the
// folder given on the command line.
#include "App/Model/StartupError.h"
#include "LibraryCopy.h"
#include "ModelFixture.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/GeneratedLibrary.h"
#include "TestSupport/TempDir.h"

#include <QProcess>
#include <QtTest>

#include <sqlite3.h>

#include <fstream>

namespace quorv {

// The slots keep nothing in the class: folders, fixtures and models are locals, so leaving a scope
// ends one case before the next begins.
class StartupTests : public QObject {
    Q_OBJECT

private slots:
    void storageThatIsAFileStopsTheProgram();
    void settingsThatCannotBeReadStopStartUp();
    void lockedCatalogueGivesANoticeThenThePollCatchesUp();
    void pausedExactlyWhenClipsArePending();
    void libraryArgumentStartsARun_data();
    void libraryArgumentStartsARun();
};

// Runs the built program as a child process, because what counts here is its exit code and its
// error output.
void StartupTests::storageThatIsAFileStopsTheProgram()
{
    test::TempDir dir;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // program starts.
    std::ofstream(dir / "file") << "not a folder";
    QProcess process;
    // The child inherits the tests' environment with only the platform plugin replaced, so it
    // needs no display.
    process.setProcessEnvironment([] {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }());
    process.start(QStringLiteral(QUORV_APP_EXECUTABLE),
                  {QStringLiteral("--storage"), QString::fromStdString((dir / "file").string())});
    // A program that came up and kept running would fail here after 30 seconds instead of blocking
    // the tests.
    QVERIFY(process.waitForFinished(30'000));
    // A crash ends the process too, and the exit code means something only after a normal exit.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(process.readAllStandardError().contains("Unable to open catalogue: "), "no catalogue error on stderr");
}

// Tests run as root, so a folder where the settings file belongs stands for a file that
// cannot be read.
void StartupTests::settingsThatCannotBeReadStopStartUp()
{
    test::TempDir dir;
    // Creates Storage on the way, so the storage folder itself is usable and start-up gets as far
    // as the settings.
    std::filesystem::create_directories(dir / "Storage" / "mcp-settings.json");
    SystemEvents events;
    DesktopServices desktop(QDBusConnection::sessionBus());
    ThumbnailLoader thumbnails;
    try {
        AppModel model(test::modelOptions(dir / "Storage"), events, desktop, thumbnails);
        QFAIL("the model was created");
    } catch (const StartupError& error) {
        QVERIFY2(QString::fromUtf8(error.what()).startsWith(QStringLiteral("Unable to create local MCP settings: ")),
                 error.what());
    }
}

// Another connection holds the write lock: recovery fails after the busy time-out, the
// window starts empty with the notice, and the poll applies the library once the counter can
// be compared (reads pass the lock).
void StartupTests::lockedCatalogueGivesANoticeThenThePollCatchesUp()
{
    test::LibraryCopy library;
    sqlite3* holder = nullptr;
    QCOMPARE(sqlite3_open((library.storage() / "catalogue.sqlite").c_str(), &holder), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would take none until a
    // statement needed it.
    QCOMPARE(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    AppModelOptions options = test::modelOptions(library.storage());
    // Bounds the wait for the lock, so that recovery gives up quickly. It has to be set before the
    // options are moved into the fixture.
    options.catalogue.busyTimeout = std::chrono::milliseconds(50);
    test::ModelFixture fixture(std::move(options));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    QVERIFY(model.message().has_value());
    QVERIFY2(model.message()->contains(QStringLiteral("lock")), qPrintable(*model.message()));

    // The lock is still held while this waits, so the three clips can only have come through
    // reads. Rolling back earlier would let a retried recovery pass the test.
    QTRY_COMPARE_WITH_TIMEOUT(model.snapshot().snapshot().clips.size(), std::size_t(3), 10'000);
    QCOMPARE(sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);
}

// Nothing is running in either block, so paused has to follow from the pending clip and not merely
// from an idle model. The blocks are scopes so that the first model is gone before the second
// starts.
void StartupTests::pausedExactlyWhenClipsArePending()
{
    {
        test::LibraryCopy library;
        test::ModelFixture fixture(test::modelOptions(library.storage()));
        QVERIFY(fixture.waitForStartup());
        QCOMPARE(fixture.model().snapshot().snapshot().clips.size(), std::size_t(3));
        QCOMPARE(fixture.model().paused(), false);
        QCOMPARE(fixture.model().progress().running, false);
    }
    {
        test::GeneratedLibrary library;
        library.addFile(test::testPatternClip(1.0, 160, 90, "c.mp4"), "c.mp4");
        // Has to follow addFile, since the scan is what brings the file into the catalogue as the
        // one pending clip counted below.
        library.scan();
        test::ModelFixture fixture(test::modelOptions(library.storage()));
        QVERIFY(fixture.waitForStartup());
        QCOMPARE(fixture.model().snapshot().counts().pending, 1);
        QCOMPARE(fixture.model().paused(), true);
        QCOMPARE(fixture.model().progress().running, false);
    }
}

// The notice column is a QVariant so that an empty one can stand for no message at all.
void StartupTests::libraryArgumentStartsARun_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QVariant>("notice");

    // No folder follows the option, so there is nothing to connect and nothing to complain about.
    QTest::newRow("as the last argument") << QStringList{QStringLiteral("--library")} << QVariant();
    QTest::newRow("inside a connected source")
        << QStringList{QStringLiteral("--library"), QString::fromStdString((test::LibraryCopy::footage() / "folder").string())}
        << QVariant(QStringLiteral(
               "This folder is already inside a connected library, or contains one. Choose a separate folder."));
}

// A run starts whether or not a folder was connected.
void StartupTests::libraryArgumentStartsARun()
{
    QFETCH(QStringList, arguments);
    QFETCH(QVariant, notice);
    test::LibraryCopy library;
    test::ModelFixture fixture(test::modelOptions(library.storage(), arguments));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());

    // Read straight after start-up, before the waiting macro below gives the run time to end.
    QCOMPARE(model.paused(), false);
    QVERIFY(model.progress().running);
    // Read through the property system so that a missing message compares equal to the empty
    // QVariant of the first row.
    QCOMPARE(model.property("message"), notice);
    QTRY_VERIFY_WITH_TIMEOUT(!model.progress().running, 20'000);
    // One root in both rows: the refused folder was not added as a second one.
    QCOMPARE(model.snapshot().snapshot().roots.size(), std::size_t(1));
    QCOMPARE(model.paused(), false);
}

} // namespace quorv

QTEST_GUILESS_MAIN(quorv::StartupTests)
#include "StartupTests.moc"
