// How snapshots reach the model: receive with an equal or a changed generation, the change
// poll, and a late older snapshot; what an applied snapshot derives from its clips, and where
// it is freed.
#include "App/Model/BackgroundRelease.h"
#include "EditedClips.h"
#include "LibraryCopy.h"
#include "ModelFixture.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/GeneratedLibrary.h"

#include <QtTest>

#include <mutex>
#include <thread>
#include <tuple>

namespace quorv {

// Most tests start a model on a small library and hand it snapshots through receive, either read
// from a catalogue or made with altered, which sets the generation and the clips freely. The
// generation decides what happens: an equal one replaces the clips and leaves selection and
// discoveries alone, a higher one closes what no longer holds, and a lower one is ignored except
// for its progress. The last two tests need no model and check AppliedSnapshot and
// releaseInBackground directly.
class SnapshotTests : public QObject {
    Q_OBJECT

private slots:
    void equalGenerationClosesNothing();
    void changedGenerationClosesWhatIsGone_data();
    void changedGenerationClosesWhatIsGone();
    void editsThroughAnotherCatalogueShowThroughThePoll();
    void lateOlderSnapshotIsDroppedButItsProgressApplies();
    void derivedValuesCoverEveryClip();
    void releasesRunOffTheCallerInOrder();
};

namespace {

// The tests just look at whether the list of ideas was kept or emptied, so one with an id and a
// title will do.
DiscoveryIdea idea()
{
    DiscoveryIdea idea;
    idea.id = "idea";
    idea.title = "Beach";
    return idea;
}

// A copy of the snapshot with another generation and optionally one clip changed or left out.
AppliedSnapshot altered(const LibrarySnapshot& base, std::int64_t generation,
                        const std::function<bool(Clip&)>& keep = [](Clip&) { return true; })
{
    LibrarySnapshot snapshot = base;
    snapshot.generation = generation;
    // keep may change the clip it is given; returning false leaves the clip out. The default keeps
    // all of them unchanged.
    snapshot.clips = test::editedClips(snapshot.clips, keep);
    return AppliedSnapshot(std::move(snapshot));
}

} // namespace

void SnapshotTests::equalGenerationClosesNothing()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(test::modelOptions(library.storage(), {}, test::LibraryCopy::modelFolder()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const std::string clipID = test::LibraryCopy::clipID("a.mp4");
    model.setSelectedClipID(QString::fromStdString(clipID));
    model.setDiscoveries({idea()});
    // No count can be -1, so the 0 awaited at the end shows that the frames were counted anew
    // after receive.
    model.setIndexedVisualFrames(-1);

    IndexProgress progress;
    progress.currentClip = "b";
    // The generation stays the same although b.mp4 is gone, which tells a replaced clip list apart
    // from a changed catalogue.
    model.receive(altered(model.snapshot().snapshot(), model.snapshot().generation(),
                          [](Clip& clip) { return clip.relativePath != "b.mp4"; }),
                  progress);

    // Three clips became two, so the snapshot was taken over and not skipped for its equal
    // generation.
    QCOMPARE(model.snapshot().snapshot().clips.size(), std::size_t(2));
    QCOMPARE(model.progress(), progress);
    QCOMPARE(model.selectedClipID(), QString::fromStdString(clipID));
    QCOMPARE(model.discoveries().size(), std::size_t(1));
    QTRY_COMPARE(model.indexedVisualFrames(), 0);
}

void SnapshotTests::changedGenerationClosesWhatIsGone_data()
{
    QTest::addColumn<QString>("change");
    // Tells whether the selected clip is still selected afterwards. The discoveries are dropped in
    // all three rows.
    QTest::addColumn<bool>("staysOpen");

    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("new revision") << "revision" << false;
    QTest::newRow("absent but accessible") << "absent" << true;
}

void SnapshotTests::changedGenerationClosesWhatIsGone()
{
    QFETCH(QString, change);
    QFETCH(bool, staysOpen);
    test::GeneratedLibrary library;
    library.addFile(test::testPatternClip(1.0, 160, 90, "c.mp4"), "a.mp4");
    library.scan();
    test::ModelFixture fixture(test::modelOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const std::string clipID = library.clipID("a.mp4");
    model.setSelectedClipID(QString::fromStdString(clipID));
    model.setDiscoveries({idea()});

    Catalogue& catalogue = library.catalogue();
    if (change == "missing") {
        // The root goes offline in the catalogue alone; the file itself stays where it is.
        catalogue.setAvailability(library.rootID(), false, std::nullopt);
        model.receive(AppliedSnapshot(catalogue.snapshot()), model.progress());
    } else if (change == "revision") {
        // The same name now holds a clip of 1.5 s in place of 1.0 s, which the scan records as a
        // new revision.
        library.addFile(test::testPatternClip(1.5, 160, 90, "b.mp4"), "a.mp4");
        library.scan();
        model.receive(AppliedSnapshot(catalogue.snapshot()), model.progress());
    } else {
        // The clip is missing from the snapshot, but the catalogue and the file are untouched, so
        // it can still be opened. The raised generation makes this count as a change.
        model.receive(altered(model.snapshot().snapshot(), model.snapshot().generation() + 1,
                              [](Clip& clip) { return clip.relativePath != "a.mp4"; }),
                      model.progress());
    }

    QCOMPARE(model.selectedClipID().has_value(), staysOpen);
    QVERIFY(model.discoveries().empty());
}

void SnapshotTests::editsThroughAnotherCatalogueShowThroughThePoll()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(test::modelOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const std::string clipID = test::LibraryCopy::clipID("b.mp4");
    QCOMPARE(model.snapshot().clip(clipID)->favorite, false);

    // Nothing tells the model about this write, so the favourite can show up only through its own
    // poll.
    Catalogue(library.storage()).setFavorite(clipID, true);

    QTRY_VERIFY(model.snapshot().clip(clipID)->favorite);
}

void SnapshotTests::lateOlderSnapshotIsDroppedButItsProgressApplies()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(test::modelOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    // A copy, because the model's own snapshot is replaced by the first receive below.
    const LibrarySnapshot shown = model.snapshot().snapshot();

    // With a shown generation of 7, the model moves to 8 here, and the next call then delivers 7
    // late.
    model.receive(altered(shown, shown.generation + 1), model.progress());
    IndexProgress runProgress;
    runProgress.running = true;
    runProgress.scanWarnings = {"folder unreadable"};
    // The late snapshot has no clips at all, so applying it by mistake would leave 0 clips instead
    // of 3.
    model.receive(altered(shown, shown.generation, [](Clip&) { return false; }), runProgress);

    QCOMPARE(model.snapshot().generation(), shown.generation + 1);
    QCOMPARE(model.snapshot().snapshot().clips.size(), std::size_t(3));
    // The warnings and the running state came with the dropped snapshot and must be applied all
    // the same.
    QCOMPARE(model.progress(), runProgress);
}

void SnapshotTests::derivedValuesCoverEveryClip()
{
    LibrarySnapshot snapshot;
    for (const char* id : {"r1", "r2"}) {
        LibraryRoot root;
        root.id = id;
        snapshot.roots.push_back(root);
    }
    // c4 is the odd one: its root is not among the roots and its codec is empty.
    const std::tuple<const char*, const char*, const char*, bool> clips[] = {
        {"c1", "r1", "HEVC", true}, {"c2", "r2", "H.264", false}, {"c3", "r1", "HEVC", true}, {"c4", "gone", "", false}};
    for (const auto& [id, rootID, codec, favorite] : clips) {
        Clip clip;
        clip.id = id;
        clip.rootID = rootID;
        clip.codec = codec;
        clip.favorite = favorite;
        snapshot.clips.push_back(clip);
    }
    const AppliedSnapshot applied(std::move(snapshot));

    // Favourites are c1 and c3. The same two make up the count for r1, and c2 is alone in r2.
    QCOMPARE(applied.counts().favorites, 2);
    QCOMPARE(applied.clipCount("r1"), 2);
    QCOMPARE(applied.clipCount("r2"), 1);
    // An unknown root gives 0, not an error.
    QCOMPARE(applied.clipCount("unknown"), 0);
    // Each codec appears once, in sorted order, and the empty one of c4 is left out.
    QCOMPARE(applied.codecs(), (std::vector<std::string>{"H.264", "HEVC"}));
}

void SnapshotTests::releasesRunOffTheCallerInOrder()
{
    // Guards the list, which the deleters fill on another thread while this one reads it.
    std::mutex mutex;
    std::vector<std::pair<int, std::thread::id>> released;
    for (int value = 0; value < 3; ++value)
        releaseInBackground(std::shared_ptr<const void>(new int(value), [&](const void* raw) {
            // The pointer was handed over as const void, so the deleter restores the type before
            // it deletes the number.
            const auto* number = static_cast<const int*>(raw);
            std::lock_guard lock(mutex);
            released.emplace_back(*number, std::this_thread::get_id());
            delete number;
        }));
    // The lock is held just for each look, so the deleters can get in between two tries.
    QTRY_VERIFY([&] {
        std::lock_guard lock(mutex);
        return released.size() == 3;
    }());
    std::lock_guard lock(mutex);
    for (int value = 0; value < 3; ++value) {
        // The values 0, 1 and 2 must come out in the order they were handed over.
        QCOMPARE(released[std::size_t(value)].first, value);
        QVERIFY(released[std::size_t(value)].second != std::this_thread::get_id());
    }
}

} // namespace quorv

QTEST_GUILESS_MAIN(quorv::SnapshotTests)
#include "SnapshotTests.moc"
