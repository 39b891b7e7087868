// Sequence playback over a prepared library (offscreen, players muted): skipped shots and
// their notes, advancing once per shot, dropped look-ups, ideas played as sequences.
#include "ModelFixture.h"
#include "OrganisationSupport.h"
#include "ShotLibrary.h"

#include "App/Model/Values/DiscoveryIdea.h"
#include "App/Model/Values/ShotEntry.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/GeneratedLibrary.h"

#include <QtTest>

#include <cmath>

namespace quorv {

// Apart from the failed look-up test, the tests start from a fresh copy of the same prepared
// library, so positions, notices and players left by one test cannot reach the next.
class SequenceTests : public QObject {
    Q_OBJECT

private slots:
    void openSpaceIsNotedAndSkipped();
    void unplayableShotsFinishAtOnce();
    void emptyListOnlyStops();
    void shotEndingAtItsClipsEndAdvancesOnce();
    void nextOrStopDuringALookUpDropsIt();
    void failedLookUpReplacesTheNotice();
    void ideasPlayFromTheirMoments();
};

namespace {

// Starts from the shared test options and changes only what playback needs: muted players and a 20
// ms tick.
AppModelOptions sequenceOptions(const std::filesystem::path& storage)
{
    AppModelOptions options = test::modelOptions(storage);
    options.mutePlayers = true;
    options.player.tickIntervalMs = 20;
    return options;
}

// The order of the members matters: the fixture reads the library's storage path and the reference
// is taken from the fixture. They are destroyed in reverse, so the model goes before the storage
// it works on.
struct Started {
    test::ShotLibrary library;
    test::ModelFixture fixture{sequenceOptions(library.storage())};
    AppModel& model = fixture.model();
};

// The clip's current revision is copied into the shot, since a shot naming another revision is
// skipped as changed. The ID is the clip's ID with the start in six decimals, so start 0 appends
// "0.000000"; two shots of one clip with the same start would share an ID.
ShotEntry shotOf(const Clip& clip, double start, double duration)
{
    ShotEntry shot;
    shot.id = clip.id + std::to_string(start);
    shot.clipID = clip.id;
    shot.revision = clip.revision;
    shot.start = start;
    shot.duration = duration;
    return shot;
}

// An entry with no clip, which playback reports as "Choose a shot." Each one has the same ID, so a
// list with several of them cannot tell them apart by ID.
ShotEntry openSpace()
{
    ShotEntry shot;
    shot.id = "gap";
    return shot;
}

// Wraps the shots in the form playShotlist takes. No shots give a valid variant holding an empty
// list, not a null variant.
QVariant entries(const std::vector<ShotEntry>& shots)
{
    QVariantList list;
    for (const ShotEntry& shot : shots)
        list.append(QVariant::fromValue(qml::ShotEntry(shot)));
    return list;
}

// Works because the copied storage keeps the clip IDs of the shared library that clipID asks. The
// tests call it after start-up, when the snapshot has the clips.
Clip clipAt(AppModel& model, const std::string& relativePath)
{
    return test::snapshotClip(model, test::ShotLibrary::clipID(relativePath));
}

} // namespace

void SequenceTests::openSpaceIsNotedAndSkipped()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    // Each label is recorded as it changes, so a label shown only briefly for the skipped shot
    // would be caught too.
    QStringList labels;
    connect(&model, &AppModel::sequenceLabelChanged, this, [&] { labels.append(model.sequenceLabel()); });

    model.playShotlist(entries({shotOf(clipAt(model, "Trips/beach.mov"), 0, 1), openSpace(),
                                shotOf(clipAt(model, "clip.final.mov"), 0, 1)}));

    // Checked without returning to the event loop: the sequence counts as shown and playing as
    // soon as playShotlist returns, before the look-up has given a player.
    QVERIFY(model.showSequence());
    QVERIFY(model.sequencePlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!model.sequencePlaying(), 15'000);
    // The open space gets no label of its own but keeps its number, so the labels go from 1 / 3
    // straight to 3 / 3.
    QCOMPARE(labels, (QStringList{QStringLiteral("1 / 3 \u00B7 beach"), QStringLiteral("3 / 3 \u00B7 clip.final"),
                                  QStringLiteral("Sequence finished")}));
    QCOMPARE(model.sequenceNotice(), QStringLiteral("Shot 2: Choose a shot."));
    // The index counts from zero and ends one past the last shot, so 3 means all three entries are
    // behind it.
    QCOMPARE(model.sequenceIndex(), 3);
}

void SequenceTests::unplayableShotsFinishAtOnce()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    // The entry is moved to a revision one below the clip's, as if the clip had changed after the
    // shot was chosen.
    ShotEntry changed = shotOf(clipAt(model, "ten.mp4"), 0, 1);
    *changed.revision -= 1;

    model.playShotlist(entries({openSpace(), changed}));
    QVERIFY(test::settle(model));

    QVERIFY(model.showSequence());
    QVERIFY(!model.sequencePlaying());
    QCOMPARE(model.sequenceLabel(), QStringLiteral("Sequence finished"));
    // One line for each skipped shot, in list order and numbered from 1, while sequenceIndex
    // counts from 0.
    QCOMPARE(model.sequenceNotice(),
             QStringLiteral("Shot 1: Choose a shot.\nShot 2: Source changed \u00B7 choose this shot again."));
    QVERIFY(!model.sequencePlayer());
}

void SequenceTests::emptyListOnlyStops()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    // The open space leaves a notice to check later, and three seconds of playback leave time for
    // the empty list to arrive while the shot is still running.
    model.playShotlist(entries({openSpace(), shotOf(clipAt(model, "ten.mp4"), 0, 3)}));
    // The player appears only once the look-up has been answered, so it has to be waited for.
    QTRY_VERIFY(model.sequencePlayer());
    const QString label = model.sequenceLabel();

    model.playShotlist(entries({}));
    QVERIFY(test::settle(model));

    // The empty list ends playback and drops the player, but the label, the notice and the shown
    // sequence stay as the stopped sequence left them. A finished sequence would have changed the
    // label to "Sequence finished".
    QVERIFY(!model.sequencePlaying());
    QVERIFY(!model.sequencePlayer());
    QVERIFY(model.showSequence());
    QCOMPARE(model.sequenceLabel(), label);
    QCOMPARE(model.sequenceNotice(), QStringLiteral("Shot 1: Choose a shot."));
}

// The end time and the end of the file come together: one advance.
void SequenceTests::shotEndingAtItsClipsEndAdvancesOnce()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    // The clip lasts about two seconds, so the shot covers roughly 1 to 2 s and its end time is
    // exactly the clip's duration.
    const Clip final = clipAt(model, "clip.final.mov");
    QSignalSpy players(&model, &AppModel::sequencePlayerChanged);

    // The open space after the shot makes the advance visible: the index passes over 1 and stops
    // at 2, with the notice for shot 2.
    model.playShotlist(entries({shotOf(final, final.duration - 1, 1), openSpace()}));

    QTRY_VERIFY_WITH_TIMEOUT(!model.sequencePlaying(), 10'000);
    QCOMPARE(model.sequenceIndex(), 2);
    QCOMPARE(model.sequenceNotice(), QStringLiteral("Shot 2: Choose a shot."));
    // Leaves time for whichever of the two end signals comes second; it must not move the index
    // again.
    QTest::qWait(300);
    QCOMPARE(model.sequenceIndex(), 2);
    // One change is the player being set. Finishing the sequence neither replaces nor clears it.
    QCOMPARE(players.count(), 1);
}

void SequenceTests::nextOrStopDuringALookUpDropsIt()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    const std::vector<ShotEntry> shots{shotOf(clipAt(model, "ten.mp4"), 0, 1),
                                       shotOf(clipAt(model, "clip.final.mov"), 0, 1)};

    // Collects the file behind each player the model publishes, so a player that lives only
    // briefly is still noticed.
    QStringList played;
    connect(&model, &AppModel::sequencePlayerChanged, this, [&] {
        if (model.sequencePlayer())
            played.append(model.sequencePlayer()->mediaPlayer()->source().fileName());
    });
    model.playShotlist(entries(shots));
    // Called before the event loop runs again, so the first shot's look-up cannot have been
    // delivered yet. The index moves at once, without waiting for that answer.
    model.nextShot();
    QCOMPARE(model.sequenceIndex(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!model.sequencePlaying(), 15'000);
    QVERIFY(!played.contains(QStringLiteral("ten.mp4")));
    // The second shot played, unless its look-up found the first one's still running in the
    // source service (busy), which the notice then tells.
    QVERIFY2(played == QStringList{QStringLiteral("clip.final.mov")} || model.sequenceNotice().has_value(),
             qPrintable(played.join(QLatin1Char(' '))));

    // Stopped during the first look-up: its late answer adds no player and no notice (a busy
    // answer before the stop may already have set one).
    model.playShotlist(entries(shots));
    QVERIFY(test::settle(model));
    model.stopSequence();
    const std::optional<QString> noticeAtStop = model.sequenceNotice();
    // Half a second for a late answer to arrive, after which nothing may differ from the moment of
    // the stop.
    QTest::qWait(500);
    QVERIFY(!model.sequencePlayer());
    QCOMPARE(model.sequenceNotice(), noticeAtStop);
    QVERIFY(!model.sequencePlaying());
}

// Open space, a clip whose file went without a rescan, open space: the look-up's error
// replaces the first line, the third shot's line follows it.
void SequenceTests::failedLookUpReplacesTheNotice()
{
    // This test makes a library of its own because ShotLibrary copies only the storage: deleting a
    // file from its shared footage would take it from the other tests as well.
    test::GeneratedLibrary library;
    library.addFile(test::testPatternClip(1.0, 48, 32, "gone.mp4"), "gone.mp4");
    library.scan();
    library.prepare();
    std::filesystem::remove(library.footage() / "gone.mp4");
    test::ModelFixture fixture(sequenceOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const Clip gone = test::snapshotClip(model, library.clipID("gone.mp4"));
    // The catalogue still calls the clip ready, so the shot is not skipped for its status and the
    // failure has to come from looking up the file.
    QCOMPARE(gone.status, std::string("ready"));

    model.playShotlist(entries({openSpace(), shotOf(gone, 0, 0.5), openSpace()}));

    QTRY_VERIFY_WITH_TIMEOUT(!model.sequencePlaying(), 10'000);
    // A missing notice becomes one empty line, so the size check below fails instead of the test
    // reading an absent value.
    const QStringList lines = model.sequenceNotice().value_or(QString()).split(QLatin1Char('\n'));
    // Were the error appended instead of replacing the notice, there would be three lines, the
    // first beginning with "Shot 1".
    QCOMPARE(lines.size(), 2);
    QVERIFY2(!lines[0].startsWith(QStringLiteral("Shot")), qPrintable(lines[0]));
    QVERIFY(!lines[0].isEmpty());
    QCOMPARE(lines[1], QStringLiteral("Shot 3: Choose a shot."));
    QVERIFY(!model.sequencePlayer());
}

// The first two hits cannot play (a clip still to prepare, a clip changed since), so the
// third is the first shot played.
void SequenceTests::ideasPlayFromTheirMoments()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    const Clip sixty = clipAt(model, "sixty.mp4");
    const Clip two = clipAt(model, "two.mp4");
    // Only this local copy of the clip gets the older revision; the model's own clip keeps the
    // current one.
    Clip changed = clipAt(model, "ten.mp4");
    changed.revision -= 1;
    PreviewFrame late = model.catalogue().frames(sixty.id).at(11);
    // Placed 0.01 s before the end of the 60 s clip, too late to leave a usable length after it.
    late.actual = 59.99;
    DiscoveryIdea idea;
    idea.id = "idea";
    idea.title = "Seven";
    idea.hits = {SearchHit{clipAt(model, "later.mp4"), std::nullopt, 0.5f},
                 SearchHit{changed, std::nullopt, 0.5f},
                 SearchHit{clipAt(model, "clip.final.mov"), std::nullopt, 0.5f},
                 SearchHit{sixty, late, 0.5f},
                 SearchHit{two, std::nullopt, 0.5f},
                 SearchHit{clipAt(model, "Trips/beach.mov"), std::nullopt, 0.5f},
                 SearchHit{clipAt(model, "ten.mp4"), std::nullopt, 0.5f}};

    model.playIdea(qml::DiscoveryIdea(idea));

    const std::vector<ShotEntry>& shots = model.sequenceEntries();
    QCOMPARE(shots.size(), std::size_t(7));
    // A start of 59.99 would leave 0.01 s, so the start is moved back until 0.05 s remain: 60 -
    // 0.05 = 59.95.
    QVERIFY(std::abs(shots[3].start - 59.95) < 1e-9);
    QVERIFY(std::abs(shots[3].duration - 0.05) < 1e-9);
    QCOMPARE(shots[3].framePath, late.path);
    // A hit without a still starts at 0 and runs for at most 3 s: the 2 s clip is taken whole,
    // while the 10 s clip is cut to 3 s.
    QCOMPARE(shots[4].start, 0.0);
    QCOMPARE(shots[4].duration, two.duration);
    QCOMPARE(shots[6].start, 0.0);
    QCOMPARE(shots[6].duration, 3.0);
    // The entries carry the idea's ID as their shotlist and their place among the hits, from zero,
    // as their position.
    QCOMPARE(shots[2].shotlistID, std::string("idea"));
    QCOMPARE(shots[2].position, std::int64_t(2));
    // Read straight after playIdea: both unplayable hits are passed over at once, before any
    // player exists.
    QCOMPARE(model.sequenceIndex(), 2);
    QTRY_VERIFY(model.sequencePlayer());
    QCOMPARE(model.sequenceLabel(), QStringLiteral("3 / 7 \u00B7 clip.final"));
    QCOMPARE(model.sequenceNotice(), QStringLiteral("Shot 1: Clip needs preparation.\nShot 2: Source changed "
                                                    "\u00B7 choose this shot again."));
}

} // namespace quorv

QTEST_MAIN(quorv::SequenceTests)
#include "SequenceTests.moc"
