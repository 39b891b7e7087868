// Preparation runs as the model drives them: one at a time, pause and resume, the engine
// held by someone else, scan warnings, visual preparation afterwards, and retry.
#include "LibraryCopy.h"
#include "ModelFixture.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/GeneratedLibrary.h"
#include "TestSupport/HeldCall.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <thread>

namespace quorv {

// Each slot builds its own library and model fixture, so no state passes from one test to the
// next. The model works asynchronously: a test gives a command, then polls with the QTRY macros,
// which keep the event loop turning so that queued results can reach the model.
class RunTests : public QObject {
    Q_OBJECT

private slots:
    void secondStartChangesNothing();
    void pauseThenStartWaitsForTheCancelledRun();
    void engineHeldElsewhereGivesTheBusyNotice();
    void scanWarningsShowTheFirstThree();
    void visualPreparationFollowsARunOnlyWithEmbeddings();
    void retryQueuesFailedClipsAndRuns();
};

namespace {

// A library with one scanned clip waiting for preparation.
std::unique_ptr<test::GeneratedLibrary> pendingLibrary()
{
    auto library = std::make_unique<test::GeneratedLibrary>();
    library->addFile(test::testPatternClip(1.0, 160, 90, "c.mp4"), "c.mp4");
    library->scan();
    return library;
}

// Engine options whose claimed clips wait at `gate` while `holding` is set.
IndexEngine::Options heldAtClaim(test::Gate& gate, std::atomic<bool>& holding)
{
    // The gate and the flag are captured by reference, so both must outlive the engine that gets
    // these options. The tests declare them before the fixture, which is therefore destroyed
    // first.
    IndexEngine::Options options;
    options.reportIntervalSeconds = 0.01;
    options.idlePause = std::chrono::milliseconds(5);
    options.claimReported = [&gate, &holding](const Clip&) {
        if (holding)
            gate.waitFor();
    };
    return options;
}

} // namespace

void RunTests::secondStartChangesNothing()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(test::modelOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());

    model.startIndexing(true);
    QVERIFY(model.progress().running);
    // Paused serves as a marker here. A start that takes effect clears it, as the end of
    // pauseThenStartWaitsForTheCancelledRun checks, so finding it still set after the second start
    // shows that the call was ignored while a run was going.
    model.setPaused(true);
    model.startIndexing(true);
    QCOMPARE(model.paused(), true);

    QTRY_VERIFY_WITH_TIMEOUT(!model.progress().running, 20'000);
    QCOMPARE(model.message(), std::nullopt);
    QCOMPARE(model.paused(), true);
}

void RunTests::pauseThenStartWaitsForTheCancelledRun()
{
    auto library = pendingLibrary();
    test::Gate gate;
    std::atomic<bool> holding = true;
    AppModelOptions options = test::modelOptions(library->storage());
    options.engine = heldAtClaim(gate, holding);
    bool claimed = false;
    // Copied before the member is overwritten, because the new callback wraps the old one. The
    // lambda keeps its own copy by value.
    auto claimReported = options.engine.claimReported;
    options.engine.claimReported = [&, claimReported](const Clip& clip) {
        // `claimed` is a plain bool that the test's thread reads, so the write is handed to the
        // application object's thread instead of being made from the engine's callback. It has to
        // be posted before the wrapped callback, which blocks at the gate.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&claimed] { claimed = true; });
        claimReported(clip);
    };
    test::ModelFixture fixture(std::move(options));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    QCOMPARE(model.paused(), true);

    model.startIndexing(true);
    QTRY_VERIFY_WITH_TIMEOUT(claimed, 20'000);
    model.pause();
    // The cancelled run is still stuck at the gate, so the model counts as running and this start
    // must be dropped: it neither clears paused nor queues a second run.
    model.startIndexing(true);
    QCOMPARE(model.paused(), true);
    QVERIFY(model.progress().running);

    // Cleared before the gate opens, so that claims made by the next run pass without touching the
    // gate.
    holding = false;
    gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(!model.progress().running, 20'000);
    QCOMPARE(model.paused(), true);
    QCOMPARE(model.message(), std::nullopt);

    // With the cancelled run over, a start takes effect again. The clip ends up ready, which shows
    // that the cancelled run's claim on it did not keep it from being claimed anew.
    model.startIndexing(true);
    QCOMPARE(model.paused(), false);
    QVERIFY(model.progress().running);
    QTRY_VERIFY_WITH_TIMEOUT(!model.progress().running, 20'000);
    QTRY_COMPARE(model.snapshot().counts().ready, 1);
}

void RunTests::engineHeldElsewhereGivesTheBusyNotice()
{
    auto library = pendingLibrary();
    test::Gate gate;
    test::Gate claimed;
    std::atomic<bool> holding = true;
    AppModelOptions options = test::modelOptions(library->storage());
    options.engine = heldAtClaim(gate, holding);
    // Replaces the callback from heldAtClaim, so `holding` plays no part here. `claimed` opens
    // first to tell the test that the engine is occupied, then the run stays at the gate until the
    // test lets it go.
    options.engine.claimReported = [&](const Clip&) {
        claimed.open();
        gate.waitFor();
    };
    test::ModelFixture fixture(std::move(options));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());

    // Runs the model's own engine from another thread, without the model's knowledge. An exception
    // leaving a thread function would end the process, hence the catch. The jthread is declared
    // after the fixture, so it is joined before the engine is destroyed.
    std::jthread agentRun([&engine = model.engine()] {
        try {
            engine.run(false, [](const LibrarySnapshot&, const IndexProgress&) {});
        } catch (...) {
        }
    });
    QVERIFY(claimed.waitFor());
    model.startIndexing(true);

    QTRY_COMPARE_WITH_TIMEOUT(model.message(),
                              QStringLiteral("Work is already running. Poll the existing job or retry shortly."), 10'000);
    QTRY_VERIFY(!model.progress().running);
    // The refused start counts as a finished run, not as a pause: the start had cleared paused,
    // and the busy notice does not set it again.
    QCOMPARE(model.paused(), false);
    // The thread can be joined only after this, since its run waits at the gate.
    gate.open();
}

void RunTests::scanWarningsShowTheFirstThree()
{
    test::LibraryCopy library;
    AppModelOptions options = test::modelOptions(library.storage());
    const std::filesystem::path footage = test::LibraryCopy::footage();
    // The footage folder appears to hold unreadable-1.mp4 to unreadable-5.mp4, and other folders
    // appear empty. Each entry then throws in the replaced inspect below, which gives the scan at
    // least five warnings without needing real permission failures.
    options.engine.reads.list = [footage](const std::filesystem::path& folder) {
        std::vector<std::filesystem::path> entries;
        if (folder == footage)
            for (int i = 1; i <= 5; ++i)
                entries.push_back(folder / ("unreadable-" + std::to_string(i) + ".mp4"));
        return entries;
    };
    options.engine.reads.inspect = [](const std::filesystem::path& entry) -> EntryInspection {
        throw std::runtime_error("cannot examine " + entry.filename().string());
    };
    test::ModelFixture fixture(std::move(options));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());

    model.startIndexing(true);
    QTRY_VERIFY_WITH_TIMEOUT(!model.progress().running, 20'000);

    const std::vector<std::string>& warnings = model.progress().scanWarnings;
    QVERIFY(warnings.size() >= 5);
    QVERIFY(model.message().has_value());
    const QString expected =
        QStringLiteral("Some folders or files could not be read. Their existing previews have been kept. Restore access "
                       "and rescan.\n\n")
        + QString::fromStdString(warnings[0]) + "\n" + QString::fromStdString(warnings[1]) + "\n"
        + QString::fromStdString(warnings[2]);
    QCOMPARE(*model.message(), expected);
}

void RunTests::visualPreparationFollowsARunOnlyWithEmbeddings()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(test::modelOptions(library.storage(), {}, test::LibraryCopy::modelFolder()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    QTRY_VERIFY(!model.progress().running);

    // Without embeddings: the run ends, the count is taken, nothing is prepared.
    QSignalSpy preparing(&model, &AppModel::preparingVisualChanged);
    QSignalSpy counted(&model, &AppModel::indexedVisualFramesChanged);
    model.startIndexing(false);
    // The count is taken once the run has ended; the spy was made after start-up's count.
    QTRY_VERIFY_WITH_TIMEOUT(counted.count() > 0, 20'000);
    QTRY_VERIFY(!model.progress().running);
    QCOMPARE(model.indexedVisualFrames(), 0);
    QCOMPARE(preparing.count(), 0);

    // With embeddings: the run's end starts visual preparation.
    model.prepareVisualSearch();
    QTRY_VERIFY_WITH_TIMEOUT(!model.preparingVisual(), 60'000);
    QTRY_VERIFY(model.indexedVisualFrames() > 0);
    // The explicit preparation above emitted changes of its own. They are dropped so that a count
    // above zero can come only from the run started next.
    preparing.clear();
    model.startIndexing(false);
    QTRY_VERIFY_WITH_TIMEOUT(preparing.count() > 0, 20'000);
    QTRY_VERIFY_WITH_TIMEOUT(!model.preparingVisual(), 60'000);
    QCOMPARE(model.message(), std::nullopt);
}

void RunTests::retryQueuesFailedClipsAndRuns()
{
    auto library = pendingLibrary();
    // The failure is written straight into the catalogue before the model opens it. The clip's
    // file itself is readable, so the retry can succeed.
    const std::optional<Clip> claimed = library->catalogue().claimNext(std::nullopt, false);
    QVERIFY(claimed);
    library->catalogue().fail(*claimed, "could not be read");
    test::ModelFixture fixture(test::modelOptions(library->storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    QCOMPARE(model.snapshot().counts().failures, 1);

    // No startIndexing call follows: retry alone has to queue the failed clip and start the run
    // that takes failures from 1 to 0 and ready from 0 to 1.
    model.retry();
    QTRY_COMPARE_WITH_TIMEOUT(model.snapshot().counts().ready, 1, 20'000);
    QCOMPARE(model.snapshot().counts().failures, 0);
}

} // namespace quorv

QTEST_GUILESS_MAIN(quorv::RunTests)
#include "RunTests.moc"
