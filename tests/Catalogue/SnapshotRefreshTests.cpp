// A snapshot refreshed after each change of a long series reads the same as a full snapshot:
// scan batches across two roots, names that sort alike but for case, claims and releases that
// do not move the counter, metadata, stills, failures, favourites and notes, renames, changes
// in place, retired clips, a root going offline and coming back.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "CatalogueFixture.h"
#include "QuorvCore/Records/MediaMetadata.h"
#include "QuorvCore/Records/PreviewFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace quorv {
namespace {

// One line of text per clip, in the snapshot's own order, so comparing two of these lists checks
// sorting as well as paths and statuses. A mismatch prints the lines, where comparing the clips
// themselves says just that they differ.
std::vector<std::string> pathsInOrder(const LibrarySnapshot& snapshot)
{
    std::vector<std::string> paths;
    for (const Clip& clip : snapshot.clips)
        paths.push_back(clip.rootID.substr(0, 4) + " " + clip.relativePath + " " + clip.status);
    return paths;
}

class SnapshotRefresh : public ::testing::Test {
protected:
    SnapshotRefresh() : catalogue_(folder_.storage())
    {
        // The folders stay empty: the tests pass names and stamps straight to discoverBatch, so no
        // media file has to exist.
        std::filesystem::create_directories(sources_ / "One");
        std::filesystem::create_directories(sources_ / "Two");
    }

    // One scan batch of files named by path, each with its own identity unless given one.
    void discover(const LibraryRoot& root, const std::string& scanID, const std::vector<DiscoveredFile>& files)
    {
        // A null pointer in the result means no error. ASSERT_FALSE returns from this helper
        // alone, so after a failed batch the calling test still goes on.
        for (const std::exception_ptr& error : catalogue_.discoverBatch(root.id, files, scanID))
            ASSERT_FALSE(error);
    }

    // Takes a new full snapshot on each call and leaves the caller's refreshed one alone, so a
    // lookup inside a step cannot bring the snapshot under test up to date. The comparison of
    // paths is exact, case included.
    std::optional<Clip> clipAt(const LibraryRoot& root, const std::string& relativePath)
    {
        for (const Clip& clip : catalogue_.snapshot().clips)
            if (clip.rootID == root.id && clip.relativePath == relativePath)
                return clip;
        return std::nullopt;
    }

    // The order matters: both folders exist before the catalogue opens, and the catalogue,
    // declared last, is destroyed before its storage folder goes.
    test::CatalogueFolder folder_;
    test::TempDir sources_;
    Catalogue catalogue_;
};

// With the default size, two calls with the same identity give equal stamps, which a rescan can
// take for an unchanged file. A different size, as in 10 against 99, marks a change in place, and
// the same identity under a new path marks a rename.
DiscoveredFile file(const std::string& relativePath, const std::string& identity, std::int64_t size = 10)
{
    return {relativePath, FileStamp{identity, size, 100.0}};
}

TEST_F(SnapshotRefresh, ReadsTheSameAsAFullSnapshotAfterEveryChange)
{
    // The steps capture these by reference and the early ones fill them in, so the steps depend on
    // their order: a scan id set in one step is used and closed in later ones.
    LibraryRoot one, two;
    std::string scanOne, scanTwo;
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"nothing yet", [] {}},
        {"two roots",
         [&] {
             one = catalogue_.addRoot(sources_ / "One");
             two = catalogue_.addRoot(sources_ / "Two");
         }},
        {"a first batch with names alike but for case",
         [&] {
             scanOne = catalogue_.beginScan(one.id);
             catalogue_.directory(one.id, "", "One", scanOne);
             catalogue_.directory(one.id, "a", "a", scanOne);
             catalogue_.directory(one.id, "A", "A", scanOne);
             // Three of these paths differ in case alone, so an order that ignores case leaves
             // them tied. The refreshed and the full snapshot must break that tie the same way.
             discover(one, scanOne,
                      {file("a/clip.mov", "1:1"), file("A/Clip.mov", "1:2"), file("a/Clip.mov", "1:3"),
                       file("top.mov", "1:4"), file("Top.mov", "1:5")});
         }},
        {"a second batch sorting between the first",
         [&] {
             // These clips belong among those already held, not after them: a/b.mov sorts before
             // a/clip.mov, middle.mov before top.mov, and A/clip.MOV joins the tied names. A
             // refresh that appended new clips would fail here.
             catalogue_.directory(one.id, "b", "b", scanOne);
             discover(one, scanOne,
                      {file("a/b.mov", "1:6"), file("A/clip.MOV", "1:7"), file("b/z.mov", "1:8"),
                       file("middle.mov", "1:9")});
         }},
        {"a batch of the other root",
         [&] {
             // The path a/clip.mov now exists under both roots, so a path without its root does
             // not identify a clip. The first root's scan is still open while this one begins and
             // ends.
             scanTwo = catalogue_.beginScan(two.id);
             discover(two, scanTwo, {file("a/clip.mov", "2:1"), file("x.mov", "2:2")});
             catalogue_.finishScan(two.id, scanTwo, true);
         }},
        {"the first scan closed", [&] { catalogue_.finishScan(one.id, scanOne, true); }},
        {"claims, which leave the counter", [&] {
             // A refresh that did nothing when the generation was equal would keep showing these
             // two clips as they were before the claim, and the comparison with the full snapshot
             // would fail.
             ASSERT_TRUE(catalogue_.claimNext(one.id, false));
             ASSERT_TRUE(catalogue_.claimNext(one.id, false));
         }},
        {"metadata, stills and readiness",
         [&] {
             // The same copy, read before the metadata is saved, serves both calls. This is the
             // one clip the series completes, which the final count of ready clips relies on.
             const Clip clip = *clipAt(one, "a/clip.mov");
             MediaMetadata metadata;
             metadata.duration = 12.5;
             metadata.width = 1920;
             metadata.height = 1080;
             metadata.codec = "h264";
             catalogue_.saveMetadata(metadata, clip);
             std::vector<PreviewFrame> frames;
             for (int ordinal = 0; ordinal < 12; ++ordinal)
                 frames.push_back({"F" + std::to_string(ordinal), clip.id, ordinal, ordinal * 1.0, ordinal * 1.0,
                                   "previews/" + clip.id + "/r1/frame-" + std::to_string(ordinal) + ".jpg"});
             ASSERT_TRUE(catalogue_.complete(clip, frames));
         }},
        {"a failure and a release",
         [&] {
             // The two clips differ in case alone, so a lookup that ignored case could fail or
             // release the wrong one.
             catalogue_.fail(*clipAt(one, "A/Clip.mov"), "Could not decode");
             catalogue_.release(*clipAt(one, "a/Clip.mov"));
         }},
        {"failures queued again", [&] { catalogue_.retryFailures(); }},
        {"a favourite and notes",
         [&] {
             catalogue_.setFavorite(clipAt(one, "top.mov")->id, true);
             catalogue_.setClipNotes(clipAt(one, "Top.mov")->id, "second take");
         }},
        {"a rescan with a rename, a change in place and a file gone",
         [&] {
             // Against the first scan, identity 1:1 moves from a/clip.mov to a/renamed.mov, 1:2
             // grows from 10 to 99, and 1:8 (b/z.mov) is not reported, so closing this scan
             // retires it.
             scanOne = catalogue_.beginScan(one.id);
             discover(one, scanOne,
                      {file("a/renamed.mov", "1:1"), file("A/Clip.mov", "1:2", 99), file("a/Clip.mov", "1:3"),
                       file("top.mov", "1:4"), file("Top.mov", "1:5"), file("a/b.mov", "1:6"),
                       file("A/clip.MOV", "1:7"), file("middle.mov", "1:9")});
             catalogue_.finishScan(one.id, scanOne, true);
         }},
        {"a root offline", [&] { catalogue_.setAvailability(two.id, false, std::nullopt); }},
        {"the root back", [&] { catalogue_.setAvailability(two.id, true, std::nullopt); }},
        {"a retired clip coming back and a new one",
         [&] {
             scanOne = catalogue_.beginScan(one.id);
             // Two files are reported and the scan is closed with false. The checks after the loop
             // still find a/renamed.mov and top.mov, so closing this way must not retire the clips
             // that were not listed.
             discover(one, scanOne, {file("b/z.mov", "1:8"), file("b/new.mov", "1:10")});
             catalogue_.finishScan(one.id, scanOne, false);
         }},
    };

    // Starts empty and is carried through the whole series, never replaced by a full snapshot, so
    // an error left by one step stays visible in the next.
    LibrarySnapshot refreshed;
    std::int64_t mostRemoved = 0;
    for (const auto& [name, change] : steps) {
        SCOPED_TRACE(name);
        // Kept as a report's receiver keeps it: the copy shares its records with `refreshed`.
        const LibrarySnapshot kept = refreshed;
        // Copies the clips by value. Comparing `kept` with `refreshed` would prove nothing if a
        // refresh wrote into records they share; these values are out of its reach.
        const std::vector<Clip> keptClips(kept.clips.begin(), kept.clips.end());
        change();
        catalogue_.refreshSnapshot(refreshed);
        EXPECT_TRUE(std::vector<Clip>(kept.clips.begin(), kept.clips.end()) == keptClips);
        // Taken after the refresh with no change between, so both describe the same state of the
        // catalogue.
        const LibrarySnapshot full = catalogue_.snapshot();
        EXPECT_EQ(pathsInOrder(refreshed), pathsInOrder(full));
        EXPECT_TRUE(refreshed.clips == full.clips);
        EXPECT_EQ(refreshed.roots, full.roots);
        EXPECT_EQ(refreshed.directories, full.directories);
        EXPECT_EQ(refreshed.removedCount, full.removedCount);
        EXPECT_EQ(refreshed.generation, full.generation);
        // The largest count is kept, not the last, because b/z.mov comes back in the final step
        // and lowers the number again.
        mostRemoved = std::max(mostRemoved, full.removedCount);
    }
    // The series reached every kind of clip it meant to.
    EXPECT_GT(mostRemoved, 0);
    EXPECT_EQ(catalogue_.snapshot().ready(), 1);
    // The stills were saved while the clip was a/clip.mov. A cover under the new name shows that
    // the rename kept the clip instead of making another.
    EXPECT_TRUE(clipAt(one, "a/renamed.mov")->coverPath);
    EXPECT_TRUE(clipAt(one, "top.mov")->favorite);
}

// A copy handed on from a run keeps its clips through the run's next refresh, and the refresh
// keeps sharing the records of the clips it did not read again, so copies stay cheap.
TEST_F(SnapshotRefresh, ACopyKeepsItsClipsAndSharesTheUnchangedOnes)
{
    const LibraryRoot root = catalogue_.addRoot(sources_ / "One");
    std::string scan = catalogue_.beginScan(root.id);
    discover(root, scan, {file("a.mov", "1"), file("b.mov", "2"), file("c.mov", "3"), file("d.mov", "4")});
    catalogue_.finishScan(root.id, scan, true);
    LibrarySnapshot snapshot = catalogue_.snapshot();
    const LibrarySnapshot copy = snapshot;
    const std::vector<Clip> copiedClips(copy.clips.begin(), copy.clips.end());

    // Besides these two edits, the rescan below drops c.mov and adds bb.mov. The list goes from a,
    // b, c, d to a, b, bb, d, so indexes 0, 1 and 3 still name the same clips in both snapshots
    // and can be compared by address.
    catalogue_.setFavorite(clipAt(root, "b.mov")->id, true);
    catalogue_.setClipNotes(clipAt(root, "d.mov")->id, "wide");
    scan = catalogue_.beginScan(root.id);
    discover(root, scan, {file("a.mov", "1"), file("b.mov", "2"), file("bb.mov", "5"), file("d.mov", "4")});
    catalogue_.finishScan(root.id, scan, true);
    catalogue_.refreshSnapshot(snapshot);

    EXPECT_TRUE(std::vector<Clip>(copy.clips.begin(), copy.clips.end()) == copiedClips);
    ASSERT_TRUE(snapshot.clips == catalogue_.snapshot().clips);
    const std::string prefix = root.id.substr(0, 4) + " ";
    // An ASSERT, because the lines below index the clips by position and would read the wrong
    // clip, or past the end, if the list differed.
    ASSERT_EQ(pathsInOrder(snapshot), (std::vector<std::string>{prefix + "a.mov pending", prefix + "b.mov pending",
                                                                prefix + "bb.mov pending", prefix + "d.mov pending"}));
    EXPECT_TRUE(snapshot.clips[1].favorite);
    EXPECT_EQ(snapshot.clips[3].notes, "wide");
    // a.mov alone is unchanged: the same record in both; the others were read again.
    EXPECT_EQ(&snapshot.clips[0], &copy.clips[0]);
    // Both records are alive at this point, so different addresses do mean different records and
    // not a reused one.
    EXPECT_NE(&snapshot.clips[1], &copy.clips[1]);
    EXPECT_NE(&snapshot.clips[3], &copy.clips[3]);
}

} // namespace
} // namespace quorv
