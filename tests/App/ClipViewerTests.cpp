// The clip viewer over a prepared library (offscreen, players muted): opening and its
// refusals, back-to-back commands, the player, playing stills and range inspection.
#include "Gate.h"
#include "LibraryCopy.h"
#include "ModelFixture.h"

#include "TestSupport/Fixtures.h"
#include "TestSupport/GeneratedLibrary.h"

#include <QtTest>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>

namespace quorv {

// Each test makes its own library first and a model over it second, so the model is gone before
// its storage is. Commands go out only after waitForStartup, and results that arrive later are
// awaited with the event loop running, since a plain blocking wait would keep the model from
// delivering them.
class ClipViewerTests : public QObject {
    Q_OBJECT

private slots:
    void rangeAndPlayerFollowTheDuration_data();
    void rangeAndPlayerFollowTheDuration();
    void refusedOpenKeepsTheOpenClip();
    void pendingClipIsReopenedOnceReady_data();
    void pendingClipIsReopenedOnceReady();
    void backToBackCommandsEndAsCalled();
    void closeWhileLocatingLeavesNothing();
    void matchedClipOpensPausedAtItsStill();
    void secondPlayInOneTurnWins();
    void rangesOutOfBoundsChangeNothing_data();
    void rangesOutOfBoundsChangeNothing();
    void failedInspectionKeepsTheStills();
    void cancelledInspectionLeavesTheIndicatorToTheNewOne();
    void closedClipsPlayerNeverPlays();
};

namespace {

AppModelOptions viewerOptions(const std::filesystem::path& storage)
{
    // The 20 ms tick lets the tests' 200 ms waits span about ten ticks.
    AppModelOptions options = test::modelOptions(storage);
    options.mutePlayers = true;
    options.player.tickIntervalMs = 20;
    return options;
}

Clip clipRecord(AppModel& model, const std::string& id)
{
    // The result is a copy, so a test can change its duration or revision without touching the
    // model's snapshot. A missing clip aborts the program, because QVERIFY cannot be used in a
    // function that returns a value.
    const Clip* clip = model.snapshot().clip(id);
    if (!clip)
        qFatal("no clip %s in the snapshot", id.c_str());
    return *clip;
}

// Opens the clip and waits for the answer; none on time-out.
std::optional<bool> open(AppModel& model, const Clip& clip)
{
    // Empty until the callback runs, which keeps a missing answer apart from a refusal: callers
    // compare the result with true or false, and nullopt equals neither.
    std::optional<bool> accepted;
    model.openClip(clip, [&accepted](bool value) { accepted = value; });
    if (!QTest::qWaitFor([&] { return accepted.has_value(); }, 10'000))
        return std::nullopt;
    return accepted;
}

bool playing(const AppModel& model)
{
    // A missing player counts as not playing, so a QTRY wait can poll this while the player is
    // still to be created.
    return model.player() && model.player()->playing();
}

} // namespace

void ClipViewerTests::rangeAndPlayerFollowTheDuration_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("rangeEnd");

    QTest::newRow("no duration") << 0.0 << 0.0;
    // 12.3456789 s is 12345.6789 ms and is cut to 12345 ms, giving 12.345; rounding would give
    // 12.346, past the end of the clip.
    QTest::newRow("cut to milliseconds") << 12.3456789 << 12.345;
    // Cutting 0.0004 s to whole milliseconds would give 0 and an empty range, so the duration
    // itself is expected.
    QTest::newRow("below a millisecond") << 0.0004 << 0.0004;
}

void ClipViewerTests::rangeAndPlayerFollowTheDuration()
{
    QFETCH(double, duration);
    QFETCH(double, rangeEnd);
    test::LibraryCopy library;
    test::ModelFixture fixture(viewerOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    // A start set ahead of the opening, so that the later check for 0.0 also covers a value left
    // from before.
    model.setRangeStart(0.5);
    Clip clip = clipRecord(model, test::LibraryCopy::clipID("a.mp4"));
    // Only the duration differs from the snapshot's record; id and revision still match, so the
    // clip is accepted and the range end has to follow the record handed over.
    clip.duration = duration;

    QCOMPARE(open(model, clip), true);

    QCOMPARE(model.selectedClipID(), QString::fromStdString(clip.id));
    QCOMPARE(model.frames().size(), std::size_t(12));
    QVERIFY(model.clipMetadata().has_value());
    QCOMPARE(model.rangeStart(), 0.0);
    QCOMPARE(model.rangeEnd(), rangeEnd);
    if (duration > 0) {
        QTRY_VERIFY(model.player());
    } else {
        // There is no event to wait for when no player should come, so a fixed wait gives a wrong
        // one time to appear.
        QTest::qWait(300);
        QVERIFY(!model.player());
    }
    QCOMPARE(model.message(), std::nullopt);
}

void ClipViewerTests::refusedOpenKeepsTheOpenClip()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(viewerOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const Clip a = clipRecord(model, test::LibraryCopy::clipID("a.mp4"));
    QCOMPARE(open(model, a), true);
    QTRY_VERIFY(model.player());
    // Kept to compare the address later: the refusal must leave this very player in place, not
    // build another for the same clip.
    ExactPlayer* const player = model.player();

    Clip moved = clipRecord(model, test::LibraryCopy::clipID("b.mp4"));
    // The raised revision no longer matches the library's record of b.mp4, which is what makes the
    // model refuse the clip.
    ++moved.revision;
    QCOMPARE(open(model, moved), false);

    QCOMPARE(model.message(), QStringLiteral("This clip is no longer available. Refresh your library and try again."));
    QCOMPARE(model.selectedClipID(), QString::fromStdString(a.id));
    QCOMPARE(model.player(), player);
    QCOMPARE(model.frames().size(), std::size_t(12));
}

void ClipViewerTests::pendingClipIsReopenedOnceReady_data()
{
    QTest::addColumn<bool>("byReload");

    QTest::newRow("brought by the change poll") << false;
    // A command's reload can read the ready clip before the poll does, which then sees nothing new.
    QTest::newRow("brought by a reload") << true;
}

void ClipViewerTests::pendingClipIsReopenedOnceReady()
{
    QFETCH(bool, byReload);
    test::GeneratedLibrary library;
    library.addFile(test::testPatternClip(1.0, 160, 90, "c.mp4"), "pending.mp4");
    library.scan();
    AppModelOptions options = viewerOptions(library.storage());
    // With an hour between polls only the explicit reload below can bring the ready clip, so the
    // two rows cannot stand in for each other.
    if (byReload)
        options.pollInterval = std::chrono::hours(1);
    test::ModelFixture fixture(std::move(options));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const Clip pending = clipRecord(model, library.clipID("pending.mp4"));
    QCOMPARE(pending.status, std::string("pending"));
    // A pending clip is accepted and stays open without stills. There is no second openClip
    // further down: the model itself has to fill in the open clip.
    QCOMPARE(open(model, pending), true);
    QVERIFY(model.frames().empty());

    // The preparation goes through the library and not through the model, which has to find out by
    // its poll or by reload().
    library.prepare();
    // Read straight from the catalogue, so a failed preparation is told apart from a model that
    // did not notice it.
    QCOMPARE(library.catalogue().clip(pending.id)->status, std::string("ready"));
    if (byReload)
        model.reload();

    // A snapshot read, the file's look-up and a player: seconds each on a loaded machine.
    QTRY_VERIFY_WITH_TIMEOUT(model.player(), 30'000);
    QCOMPARE(model.selectedClipID(), QString::fromStdString(pending.id));
    QCOMPARE(model.frames().size(), std::size_t(12));
    QVERIFY(model.rangeEnd() > 0);
}

void ClipViewerTests::backToBackCommandsEndAsCalled()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(viewerOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const Clip a = clipRecord(model, test::LibraryCopy::clipID("a.mp4"));
    const Clip b = clipRecord(model, test::LibraryCopy::clipID("b.mp4"));

    // The letter tells which call was answered, so the comparisons check the order of the answers
    // as well as their values.
    std::vector<std::pair<char, bool>> answers;
    model.openClip(a, [&](bool accepted) { answers.emplace_back('a', accepted); });
    model.closeClip();
    // Compared without a turn of the event loop: closeClip() itself must answer the open it
    // cancels, with false.
    QCOMPARE(answers, (std::vector<std::pair<char, bool>>{{'a', false}}));
    // Time for a late result of the cancelled open to arrive; it must not select the clip after
    // all.
    QTest::qWait(200);
    QCOMPARE(model.selectedClipID(), std::nullopt);

    answers.clear();
    model.openClip(a, [&](bool accepted) { answers.emplace_back('a', accepted); });
    // The second open replaces the first in the same turn, so a is answered false before b is
    // answered true, and each callback runs exactly once.
    model.openClip(b, [&](bool accepted) { answers.emplace_back('b', accepted); });
    QTRY_COMPARE(answers.size(), std::size_t(2));
    QCOMPARE(answers, (std::vector<std::pair<char, bool>>{{'a', false}, {'b', true}}));
    QCOMPARE(model.selectedClipID(), QString::fromStdString(b.id));
    QTRY_VERIFY(model.player());
    // b is already open here; the wait is for anything still under way for a, which must not take
    // the selection back.
    QTest::qWait(200);
    QCOMPARE(model.selectedClipID(), QString::fromStdString(b.id));
}

void ClipViewerTests::closeWhileLocatingLeavesNothing()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(viewerOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const Clip a = clipRecord(model, test::LibraryCopy::clipID("a.mp4"));

    // Accepted: the source file is being located now.
    bool accepted = false;
    model.openClip(a, [&](bool value) {
        // Stored before closing, so that the wait below ends only on an acceptance. Closing from
        // inside the callback re-enters the model at the earliest moment after it has accepted the
        // clip.
        accepted = value;
        model.closeClip();
    });
    QTRY_VERIFY(accepted);
    // Leaves time for the look-up to finish after the close; its result must neither create a
    // player nor leave a message.
    QTest::qWait(300);

    QVERIFY(!model.player());
    QCOMPARE(model.selectedClipID(), std::nullopt);
    QCOMPARE(model.message(), std::nullopt);
}

void ClipViewerTests::matchedClipOpensPausedAtItsStill()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(viewerOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    // The start-up scan's search refresh would replace the hits set here.
    QTRY_VERIFY_WITH_TIMEOUT(!model.progress().running && !model.searching(), 60'000);
    const Clip a = clipRecord(model, test::LibraryCopy::clipID("a.mp4"));
    // Read through a separate catalogue, since the model has no stills before the clip is open.
    // The eighth still lies away from the start, so an opening at 0 would be noticed.
    const PreviewFrame still = Catalogue(library.storage()).frames(a.id).at(7);
    model.setSearchHits({SearchHit{.clip = a, .frame = still, .score = 0.5f}});

    QCOMPARE(open(model, a), true);

    QCOMPARE(model.position(), still.actual);
    QCOMPARE(model.selectedFrameID(), QString::fromStdString(still.id));
    QTRY_VERIFY(model.player());
    // The media player counts whole milliseconds while the model counts seconds, so a still at
    // 1.2916 s is expected at 1292.
    QTRY_COMPARE(model.player()->mediaPlayer()->position(), std::llround(still.actual * 1000));
    QTest::qWait(200);
    QVERIFY(!model.player()->playing());
    // An exact comparison on purpose: after several ticks the model must still hold the still's
    // own time, not the player's position rounded to milliseconds.
    QCOMPARE(model.position(), still.actual);
}

void ClipViewerTests::secondPlayInOneTurnWins()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(viewerOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const Clip a = clipRecord(model, test::LibraryCopy::clipID("a.mp4"));
    QCOMPARE(open(model, a), true);
    QTRY_VERIFY(model.player());
    const PreviewFrame late = model.frames().at(10);
    const PreviewFrame early = model.frames().at(1);

    model.play(late);
    // Called with no event loop turn in between, so the first request has had no chance to finish
    // before the second replaces it.
    model.play(early);

    QCOMPARE(model.selectedFrameID(), QString::fromStdString(early.id));
    QTRY_VERIFY(playing(model));
    // Playback is already moving, so the position can only be bounded: staying below the late
    // still shows that the seek went to the early one.
    QVERIFY2(model.player()->position() < late.actual,
             qPrintable(QString::number(model.player()->position())));
}

void ClipViewerTests::rangesOutOfBoundsChangeNothing_data()
{
    // Every ordered comparison with NaN is false, so a refusal written as start >= end or start <
    // 0 would let it through; hence a row for either bound.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");

    QTest::newRow("start equals end") << 0.5 << 0.5;
    QTest::newRow("negative start") << -0.1 << 1.0;
    QTest::newRow("end past the duration") << 0.0 << 2.5;
    QTest::newRow("start not a number") << nan << 1.0;
    QTest::newRow("end not a number") << 0.0 << nan;
}

void ClipViewerTests::rangesOutOfBoundsChangeNothing()
{
    QFETCH(double, start);
    QFETCH(double, end);
    test::LibraryCopy library;
    AppModelOptions options = viewerOptions(library.storage());
    // Atomic because the hook can run on another thread than the test's.
    std::atomic<int> inspections = 0;
    options.inspectionStarting = [&](std::stop_token) { ++inspections; };
    test::ModelFixture fixture(std::move(options));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    QCOMPARE(open(model, clipRecord(model, test::LibraryCopy::clipID("a.mp4"))), true);
    const std::vector<PreviewFrame> stills = model.frames();
    // Counts changes rather than reading the final state, so an indicator that went on and off
    // again would be caught too.
    QSignalSpy changes(&model, &AppModel::preparingRangeChanged);

    model.setRangeStart(start);
    model.setRangeEnd(end);
    model.inspectRange();
    // Time for an inspection started by mistake to reach the hook and be counted.
    QTest::qWait(100);

    QCOMPARE(changes.count(), 0);
    QCOMPARE(inspections.load(), 0);
    QCOMPARE(model.frames(), stills);
    QCOMPARE(model.message(), std::nullopt);
}

void ClipViewerTests::failedInspectionKeepsTheStills()
{
    // A library of its own rather than a copy, because the test renames the footage file.
    test::GeneratedLibrary library;
    library.addFile(test::testPatternClip(2.0, 160, 90, "a.mp4"), "a.mp4");
    library.scan();
    library.prepare();
    test::ModelFixture fixture(viewerOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const Clip clip = clipRecord(model, library.clipID("a.mp4"));
    QCOMPARE(open(model, clip), true);
    const std::vector<PreviewFrame> standard = model.frames();

    model.setRangeStart(0.5);
    model.setRangeEnd(1.5);
    model.inspectRange();
    // The indicator must be on as soon as inspectRange() returns; otherwise the wait below could
    // succeed before the inspection has begun.
    QVERIFY(model.preparingRange());
    QTRY_VERIFY_WITH_TIMEOUT(!model.preparingRange(), 30'000);
    QCOMPARE(model.message(), std::nullopt);
    const std::vector<PreviewFrame> inspected = model.frames();
    QCOMPARE(inspected.size(), std::size_t(24));
    QVERIFY(inspected.front().actual >= 0.5 && inspected.back().actual <= 1.5);
    // Selects an inspected still, so that overview() has a selection to clear at the end.
    model.play(inspected.at(3));

    // The catalogue still names a.mp4, so the next inspection cannot find its source. It has to
    // end with a message and leave the 24 stills of the first inspection showing.
    std::filesystem::rename(library.footage() / "a.mp4", library.footage() / "renamed.mp4");
    model.inspectRange();
    QTRY_VERIFY_WITH_TIMEOUT(!model.preparingRange(), 30'000);
    QVERIFY(model.message().has_value());
    QCOMPARE(model.frames(), inspected);

    // The file is still missing under its old name, so going back to the standard stills must work
    // without it.
    model.overview();
    QTRY_COMPARE(model.frames(), standard);
    QCOMPARE(model.selectedFrameID(), std::nullopt);
}

void ClipViewerTests::cancelledInspectionLeavesTheIndicatorToTheNewOne()
{
    test::LibraryCopy library;
    AppModelOptions options = viewerOptions(library.storage());
    // Declared before the fixture, because the hook refers to the gates and the counter for as
    // long as the model lives.
    std::array<test::Gate, 2> gates;
    std::atomic<int> inspections = 0;
    // Neither inspection notices its stop before the gate opens: the first ends late.
    options.inspectionStarting = [&](std::stop_token stop) { gates.at(std::size_t(inspections++)).pass(stop, false); };
    test::ModelFixture fixture(std::move(options));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    QCOMPARE(open(model, clipRecord(model, test::LibraryCopy::clipID("a.mp4"))), true);
    model.setRangeStart(0.2);
    model.setRangeEnd(1.2);

    model.inspectRange();
    // The first inspection must be held inside the hook before it is cancelled. Were it stopped
    // earlier, the second one could take gate 0 and the waits below would fail.
    QTRY_COMPARE(gates[0].waiting(), 1);
    model.overview();
    QVERIFY(!model.preparingRange());
    model.inspectRange();
    QVERIFY(model.preparingRange());
    QTRY_COMPARE(gates[1].waiting(), 1);

    // The cancelled inspection ends only now, while the second is still held at its gate. Its end
    // must not switch off the indicator, which belongs to the second.
    gates[0].open();
    QTRY_COMPARE(gates[0].waiting(), 0);
    QTest::qWait(200);
    QVERIFY(model.preparingRange());

    gates[1].open();
    QTRY_VERIFY_WITH_TIMEOUT(!model.preparingRange(), 30'000);
    QCOMPARE(model.frames().size(), std::size_t(24));
    QCOMPARE(model.message(), std::nullopt);
}

void ClipViewerTests::closedClipsPlayerNeverPlays()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(viewerOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const Clip a = clipRecord(model, test::LibraryCopy::clipID("a.mp4"));
    const Clip b = clipRecord(model, test::LibraryCopy::clipID("b.mp4"));

    // As soon as the first player is published (its seek just asked for, no frame yet),
    // the clip is closed and another one opened to play.
    bool firstPlayed = false;
    ExactPlayer* first = nullptr;
    QMetaObject::Connection published = connect(&model, &AppModel::playerChanged, this, [&] {
        // closeClip() and b's player can emit the same signal again. Since first is set before the
        // close, those later calls return here and the sequence runs once.
        if (!model.player() || first)
            return;
        first = model.player();
        connect(first->mediaPlayer(), &QMediaPlayer::playbackStateChanged, this,
                [&](QMediaPlayer::PlaybackState state) { firstPlayed |= state == QMediaPlayer::PlayingState; });
        model.closeClip();
        model.openClip(b, [&](bool accepted) {
            if (accepted)
                model.setPlayWhenReady(true);
        });
    });
    // The answer comes before the player is published, so it is true although the clip is closed
    // soon after.
    QCOMPARE(open(model, a), true);

    QTRY_VERIFY_WITH_TIMEOUT(playing(model), 10'000);
    // The lambda refers to locals that are destroyed before the fixture, so it must not be called
    // while the model is taken down.
    disconnect(published);
    QCOMPARE(model.selectedClipID(), QString::fromStdString(b.id));
    QTest::qWait(200);
    QVERIFY(!firstPlayed);
}

} // namespace quorv

QTEST_MAIN(quorv::ClipViewerTests)
#include "ClipViewerTests.moc"
