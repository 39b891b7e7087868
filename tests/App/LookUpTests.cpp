// Source look-ups after volume and wake events, and the pause before sleep.
#include "LibraryCopy.h"
#include "ModelFixture.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/GeneratedLibrary.h"
#include "TestSupport/HeldCall.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

namespace quorv {

// Each test emits the fixture's events directly, so no bus is involved. The long poll interval
// leaves the look-ups as the cause of any later snapshot.
class LookUpTests : public QObject {
    Q_OBJECT

private slots:
    void burstOfEventsGivesOneLookUp();
    void sourceThatCameBackStartsARun_data();
    void sourceThatCameBackStartsARun();
    void sleepPausesAndWakeResumes();
    void sleepWhilePausedDoesNotResume();
};

namespace {

// Source probes that count the folder checks (one per root and look-up) and can deny them.
struct CountedProbes {
    // Both values are shared with the copies of the probe held by the model, so a test can read
    // the count and switch access while the model runs.
    std::shared_ptr<std::atomic<int>> checks = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<bool>> readable = std::make_shared<std::atomic<bool>>(true);

    SourceLookup::Probes probes() const
    {
        SourceLookup::Probes probes = SourceLookup::systemProbes();
        probes.canRead = [checks = checks, readable = readable, canRead = probes.canRead](const std::string& path) {
            // Counted before the switch is consulted, so a denied check counts too.
            ++*checks;
            return *readable && canRead(path);
        };
        return probes;
    }
};

AppModelOptions lookUpOptions(const std::filesystem::path& storage, const CountedProbes& counted)
{
    AppModelOptions options = test::modelOptions(storage);
    options.catalogue.sourceProbes = counted.probes();
    // Only look-ups apply snapshots here.
    options.pollInterval = std::chrono::hours(1);
    return options;
}

} // namespace

void LookUpTests::burstOfEventsGivesOneLookUp()
{
    test::LibraryCopy library;
    CountedProbes counted;
    AppModelOptions options = lookUpOptions(library.storage(), counted);
    // Long enough that two events 10 ms apart fall within one delay.
    options.lookupDelay = std::chrono::milliseconds(500);
    test::ModelFixture fixture(std::move(options));
    AppModel& model = fixture.model();
    QSignalSpy applied(&model, &AppModel::progressChanged);
    QVERIFY(fixture.waitForStartup());
    QTRY_VERIFY(*counted.checks >= 1);
    // Gives signals still trailing from the start-up time to arrive before the baseline is taken
    // and the spy cleared.
    QTest::qWait(100);
    const int before = *counted.checks;
    applied.clear();

    emit fixture.events().volumesChanged();
    QTest::qWait(10);
    emit fixture.events().woke();
    QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 1, 5'000);
    // Longer than the 500 ms delay, so a second look-up started by the later event would show up
    // in the counts.
    QTest::qWait(700);
    QCOMPARE(applied.count(), 1);
    QCOMPARE(*counted.checks - before, 1);
}

void LookUpTests::sourceThatCameBackStartsARun_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("runs");

    QTest::newRow("idle") << "idle" << true;
    // A pause by the user outranks the returning source: it becomes available, but no run starts.
    QTest::newRow("paused by the user") << "paused" << false;
}

void LookUpTests::sourceThatCameBackStartsARun()
{
    QFETCH(QString, state);
    QFETCH(bool, runs);
    test::LibraryCopy library;
    CountedProbes counted;
    *counted.readable = false;
    test::ModelFixture fixture(lookUpOptions(library.storage(), counted));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    QTRY_VERIFY(!model.snapshot().snapshot().roots.front().available);
    if (state == "paused")
        model.pause();

    bool ran = false;
    // Latches the running state, because a run over clips that are all ready can end before the
    // test looks. Connected after the start-up, so earlier runs do not count.
    connect(&model, &AppModel::progressChanged, &model, [&] { ran = ran || model.progress().running; });
    *counted.readable = true;
    emit fixture.events().volumesChanged();
    // The decision is made where the look-up's snapshot is applied.
    QTRY_VERIFY_WITH_TIMEOUT(model.snapshot().snapshot().roots.front().available, 5'000);
    QCOMPARE(ran, runs);
    // In the idle row the model ends up unpaused with a run seen; in the other the user's pause is
    // still in place and none was seen.
    QCOMPARE(model.paused(), !runs);
    QTRY_VERIFY_WITH_TIMEOUT(!model.progress().running, 20'000);
}

void LookUpTests::sleepPausesAndWakeResumes()
{
    // Scanned but not prepared, so the run has one clip to work on. A LibraryCopy would have
    // nothing left to do.
    auto library = std::make_unique<test::GeneratedLibrary>();
    library->addFile(test::testPatternClip(1.0, 160, 90, "c.mp4"), "c.mp4");
    library->scan();
    test::Gate gate;
    std::atomic<bool> holding = true;
    bool claimed = false;
    CountedProbes counted;
    AppModelOptions options = lookUpOptions(library->storage(), counted);
    options.engine.claimReported = [&](const Clip&) {
        // The flag is set through the application's event loop, which lets it be a plain bool.
        // holding is read directly in the callback and is therefore atomic.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&claimed] { claimed = true; });
        if (holding)
            gate.waitFor();
    };
    test::ModelFixture fixture(std::move(options));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    model.startIndexing(true);
    QTRY_VERIFY_WITH_TIMEOUT(claimed, 20'000);

    emit fixture.events().willSleep();
    // Checked without waiting: the model has to pause within the emit itself, since the machine
    // may sleep as soon as the handlers return.
    QCOMPARE(model.paused(), true);
    // Records that the sleep interrupted a run, which is what lets the wake resume it.
    QVERIFY(model.resumeAfterReconnect());
    holding = false;
    gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(!model.progress().running, 20'000);
    // Finishing the held clip ends the run but does not lift the pause.
    QCOMPARE(model.paused(), true);

    emit fixture.events().woke();
    QTRY_COMPARE_WITH_TIMEOUT(model.paused(), false, 5'000);
    // The mark is used up by the resume, so a later event cannot act on it again.
    QVERIFY(!model.resumeAfterReconnect());
    QTRY_COMPARE_WITH_TIMEOUT(model.snapshot().counts().ready, 1, 20'000);
}

void LookUpTests::sleepWhilePausedDoesNotResume()
{
    test::LibraryCopy library;
    CountedProbes counted;
    test::ModelFixture fixture(lookUpOptions(library.storage(), counted));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    model.pause();

    emit fixture.events().willSleep();
    // The user had already paused, so the sleep leaves no mark and the wake has nothing to resume.
    QVERIFY(!model.resumeAfterReconnect());
    QSignalSpy progress(&model, &AppModel::progressChanged);
    emit fixture.events().woke();
    // Waiting for the wake's look-up gives the checks below their meaning; before it, the model
    // would be paused in any case.
    QTRY_VERIFY_WITH_TIMEOUT(progress.count() > 0, 5'000);
    QCOMPARE(model.paused(), true);
    QVERIFY(!model.progress().running);
}

} // namespace quorv

QTEST_GUILESS_MAIN(quorv::LookUpTests)
#include "LookUpTests.moc"
