// Quitting: prepareToQuit ends the model's listening, destroying the model waits for a run
// that is still going, and the program prepares a folder and ends cleanly on SIGTERM.
#include "LibraryCopy.h"
#include "ModelFixture.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/GeneratedLibrary.h"
#include "TestSupport/HeldCall.h"
#include "TestSupport/TempDir.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <csignal>

namespace quorv {

// Each test brings something up on a storage folder of its own and then ends it. The first two
// keep the model in this process through ModelFixture. The third starts the built executable and
// judges it by the catalogue it leaves in the storage folder and by how it exits. In the second
// test two gates order the threads, so the run is certain to be under way when the model is
// destroyed.
class ShutdownTests : public QObject {
    Q_OBJECT

private slots:
    void nothingReachesTheModelAfterPrepareToQuit();
    void destroyingTheModelWaitsForTheRun();
    void programPreparesAFolderAndEndsOnSigterm();
};

void ShutdownTests::nothingReachesTheModelAfterPrepareToQuit()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(test::modelOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const std::string clipID = test::LibraryCopy::clipID("a.mp4");

    model.prepareToQuit();
    // The spies attach after prepareToQuit, so a signal that it emits itself is not counted.
    QSignalSpy snapshots(&model, &AppModel::snapshotChanged);
    QSignalSpy progress(&model, &AppModel::progressChanged);
    emit fixture.events().volumesChanged();
    emit fixture.events().willSleep();
    // This write goes through a separate catalogue on the same storage, so the model could learn
    // of it only by looking.
    Catalogue(library.storage()).setFavorite(clipID, true);

    // A signal that must not come cannot be waited for, so the event loop simply runs for 300 ms.
    QTest::qWait(300);
    QCOMPARE(snapshots.count(), 0);
    QCOMPARE(progress.count(), 0);
    QCOMPARE(model.paused(), false);
    QVERIFY(!model.snapshot().clip(clipID)->favorite);
}

void ShutdownTests::destroyingTheModelWaitsForTheRun()
{
    test::GeneratedLibrary library;
    library.addFile(test::testPatternClip(1.0, 160, 90, "c.mp4"), "c.mp4");
    library.scan();
    test::Gate claimed;
    test::Gate release;
    AppModelOptions options = test::modelOptions(library.storage());
    // Runs in the indexing run and blocks it until release opens. The gates are captured by
    // reference and declared before the fixture, so they outlive it.
    options.engine.claimReported = [&](const Clip&) {
        claimed.open();
        release.waitFor();
    };
    auto fixture = std::make_unique<test::ModelFixture>(std::move(options));
    QVERIFY(fixture->waitForStartup());
    fixture->model().startIndexing(true);
    // Without this wait the model could be destroyed before the run has claimed a clip, and the
    // test would prove nothing.
    QVERIFY(claimed.waitFor());

    // Opens the gate about 100 ms later, while reset below is blocked. The jthread joins in its
    // destructor, before the gate it uses goes away.
    std::jthread releaser([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        release.open();
    });
    // Has to block until the run ends. If it returned early, the gate would still be shut at the
    // next check.
    fixture.reset();
    QVERIFY(release.isOpen());
}

void ShutdownTests::programPreparesAFolderAndEndsOnSigterm()
{
    test::TempDir dir;
    const std::filesystem::path footage = dir / "Footage";
    std::filesystem::create_directories(footage / "day");
    std::filesystem::copy_file(test::testPatternClip(1.0, 160, 90, "c.mp4"), footage / "day" / "one.mp4");
    std::filesystem::copy_file(test::testPatternClip(1.5, 160, 90, "b.mp4"), footage / "two.mp4");
    const std::filesystem::path storage = dir / "Storage";

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(QUORV_APP_EXECUTABLE),
                  {QStringLiteral("--storage"), QString::fromStdString(storage.string()), QStringLiteral("--library"),
                   QString::fromStdString(footage.string())});
    QVERIFY(process.waitForStarted());

    const auto readyClips = [&storage] {
        // The program may not have made its catalogue yet. A failed read counts as 0 clips, so the
        // polling goes on.
        try {
            return Catalogue(storage).snapshot().ready();
        } catch (const std::exception&) {
            return std::int64_t(0);
        }
    };
    QTRY_COMPARE_WITH_TIMEOUT(readyClips(), 2, 60'000);

    ::kill(pid_t(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(30'000));
    // A process killed by the signal itself would report CrashExit, so this shows that SIGTERM was
    // handled.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(Catalogue(storage).snapshot().clips.size(), std::size_t(2));
}

} // namespace quorv

QTEST_GUILESS_MAIN(quorv::ShutdownTests)
#include "ShutdownTests.moc"
