/*
 * Seeds a catalogue's tables with direct SQL and checks what its reads make of them. The fixture
 * writes one mixed library through the storage folder's pool, and its tests then just read: one
 * takes a whole snapshot and checks order, statuses, counts and covers, the other reads stills and
 * single clips, including ids that are unknown or removed. Rows go in out of order on purpose of
 * those checks, so a sorted result has to come from the read itself. The last test uses a
 * catalogue of its own with no library in it.
 */
#include "QuorvCore/Catalogue/Catalogue.h"

#include "CatalogueFixture.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"

#include <gtest/gtest.h>

#include <map>

namespace quorv {
namespace {

// Root R (available) and OFF (offline), folders seen under R, and clips in every state: two
// ready, one failed, pending and running clips, a clip whose file is missing, a ready clip of
// the offline root and two removed clips.
class Snapshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalogue_ = std::make_unique<Catalogue>(folder_.storage());
        folder_.pool()->write([](Connection& db) {
            test::seedRoot(db, "R");
            test::seedRoot(db, "OFF", false);
            // Fields left out keep the seed's defaults; READY and READY2 name no job state and are
            // expected to read as ready. The folders a and A, and b and B, differ in case alone,
            // which the ordering checks rely on.
            const test::ClipSeed seeds[] = {
                {.id = "READY", .rootID = "R", .relativePath = "b/clip.mov"},
                {.id = "READY2", .rootID = "R", .relativePath = "A/clip.mov"},
                {.id = "FAILED", .rootID = "R", .relativePath = "a/failed.mov", .jobState = "failed"},
                {.id = "PENDING", .rootID = "R", .relativePath = "top.mov", .jobState = "pending"},
                {.id = "RUNNING", .rootID = "R", .relativePath = "B/running.mov", .jobState = "running"},
                {.id = "MISSING", .rootID = "R", .relativePath = "a/missing.mov", .available = false},
                {.id = "OFFLINE", .rootID = "OFF", .relativePath = "o.mov", .jobState = "pending"},
                {.id = "GONE", .rootID = "R", .relativePath = "gone.mov", .jobState = "removed", .available = false,
                 .removed = true},
                {.id = "GONE2", .rootID = "OFF", .relativePath = "gone2.mov", .jobState = "removed",
                 .available = false, .removed = true},
            };
            for (const test::ClipSeed& seed : seeds) {
                test::seedClip(db, seed);
                const std::string& path = seed.relativePath;
                // The folder is the text before the last slash: "b/clip.mov" gives "b". A path
                // without a slash is handled apart, because substr with npos as its length would
                // return all of "top.mov" instead of an empty folder.
                db.execute("UPDATE assets SET directory=? WHERE id=?",
                           path.find('/') == std::string::npos ? "" : path.substr(0, path.rfind('/')), seed.id);
            }
            // Inserted unsorted, so the order found in the snapshot cannot be the order of
            // insertion.
            for (const char* relative : {"b", "A", "a", "B"})
                db.execute("INSERT INTO directories(id,rootID,relativePath,name) VALUES(?,?,?,?)",
                           std::string("R:") + relative, "R", relative, relative);
            // READY: twelve stills; READY2: only 4 and 6; FAILED: one still at 0.
            for (int ordinal = 11; ordinal >= 0; --ordinal)
                db.execute("INSERT INTO frames(id,assetID,ordinal,requested,actual,path) VALUES(?,?,?,?,?,?)",
                           "F" + std::to_string(ordinal), "READY", ordinal, ordinal * 1.0, ordinal + 0.1,
                           "previews/READY/r1/frame-" + std::to_string(ordinal) + ".jpg");
            // Ordinal 6 goes in before 4, so taking the first row inserted would give the wrong
            // cover.
            for (int ordinal : {6, 4})
                db.execute("INSERT INTO frames(id,assetID,ordinal,requested,actual,path) VALUES(?,?,?,0,0,?)",
                           "G" + std::to_string(ordinal), "READY2", ordinal, "g" + std::to_string(ordinal));
            db.execute("INSERT INTO frames(id,assetID,ordinal,requested,actual,path) VALUES('H','FAILED',0,0,0,'h')");
            db.execute("UPDATE library_state SET generation=41");
        });
    }

    test::CatalogueFolder folder_;
    std::unique_ptr<Catalogue> catalogue_;
};

TEST_F(Snapshot, HoldsTheLiveLibraryWithItsCounts)
{
    const LibrarySnapshot snapshot = catalogue_->snapshot();
    EXPECT_EQ(snapshot.generation, 41);
    // GONE and GONE2: removed clips count under the offline root too.
    EXPECT_EQ(snapshot.removedCount, 2);
    ASSERT_EQ(snapshot.roots.size(), 2u);
    EXPECT_EQ(snapshot.roots[0].id, "OFF");

    std::vector<std::string> folders;
    for (const LibraryDirectory& directory : snapshot.directories)
        folders.push_back(directory.relativePath);
    ASSERT_EQ(folders.size(), 4u);
    // Ignoring case, a and A tie, so the test fixes the pair and not the order within it. A plain
    // byte order would give A, B, a, b and fail.
    EXPECT_EQ(std::set<std::string>(folders.begin(), folders.begin() + 2), (std::set<std::string>{"a", "A"}));
    EXPECT_EQ(std::set<std::string>(folders.begin() + 2, folders.end()), (std::set<std::string>{"b", "B"}));

    std::vector<std::string> order;
    std::map<std::string, Clip> clips;
    for (const Clip& clip : snapshot.clips) {
        order.push_back(clip.id);
        clips.emplace(clip.id, clip);
    }
    // By root, then folder and path without regard to case; removed clips never appear.
    ASSERT_EQ(order.size(), 7u);
    // OFF sorts before R. Within R the empty folder comes first with top.mov, then the three clips
    // of a and A, then the two of b and B.
    EXPECT_EQ(order.front(), "OFFLINE");
    EXPECT_EQ(order[1], "PENDING");
    EXPECT_EQ(std::set<std::string>(order.begin() + 2, order.begin() + 5),
              (std::set<std::string>{"FAILED", "MISSING", "READY2"}));
    EXPECT_EQ(std::set<std::string>(order.begin() + 5, order.end()), (std::set<std::string>{"READY", "RUNNING"}));

    // Two different causes read as missing: MISSING has no file of its own, while OFFLINE has a
    // pending job but sits under an offline root, which outweighs the job's state.
    const std::map<std::string, std::string> statuses = {
        {"READY", "ready"},     {"READY2", "ready"},     {"FAILED", "failed"},    {"PENDING", "pending"},
        {"RUNNING", "running"}, {"MISSING", "missing"}, {"OFFLINE", "missing"}};
    for (const auto& [id, status] : statuses)
        EXPECT_EQ(clips.at(id).status, status) << id;
    // Every live clip falls in one count: 2 ready, 1 failed, 2 unavailable (MISSING and OFFLINE)
    // and 2 pending, where RUNNING counts as pending. Together they make the 7 of the inventory.
    EXPECT_EQ(snapshot.ready(), 2);
    EXPECT_EQ(snapshot.failures(), 1);
    EXPECT_EQ(snapshot.unavailable(), 2);
    EXPECT_EQ(snapshot.pending(), 2);
    EXPECT_EQ(snapshot.inventoryCount(), 7);

    // With all twelve stills the cover is ordinal 5. READY2 has just 4 and 6, and 4 is taken;
    // FAILED has a single still at 0, which serves although the clip failed.
    EXPECT_EQ(clips.at("READY").coverPath, "previews/READY/r1/frame-5.jpg");
    EXPECT_EQ(clips.at("READY2").coverPath, "g4");
    EXPECT_EQ(clips.at("FAILED").coverPath, "h");
    EXPECT_EQ(clips.at("PENDING").coverPath, std::nullopt);
}

TEST_F(Snapshot, StillsAndSingleClips)
{
    const std::vector<PreviewFrame> frames = catalogue_->frames("READY");
    ASSERT_EQ(frames.size(), 12u);
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].ordinal, static_cast<std::int64_t>(i));
    // Stills are seeded with actual 0.1 above requested, so 3.1 shows that the two columns are not
    // swapped.
    EXPECT_DOUBLE_EQ(frames[3].actual, 3.1);
    // A live clip without stills gives an empty list; the errors below are for clips that are
    // unknown or removed.
    EXPECT_TRUE(catalogue_->frames("OFFLINE").empty());

    for (const auto& [id, code] : {std::pair{"NOPE", ContentAccessError::Code::unknownClip},
                                   std::pair{"GONE", ContentAccessError::Code::sourceRemoved}}) {
        SCOPED_TRACE(id);
        try {
            catalogue_->frames(id);
            // Reached when nothing was thrown; without it, a call that returned normally would
            // pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const ContentAccessError& error) {
            EXPECT_EQ(error.code(), code);
        }
        // The single-clip read answers both cases with an empty optional, where frames() throws.
        EXPECT_EQ(catalogue_->clip(id), std::nullopt);
    }
    EXPECT_EQ(catalogue_->clip("OFFLINE")->status, "missing");
    EXPECT_EQ(catalogue_->clip("READY")->coverPath, "previews/READY/r1/frame-5.jpg");
}

TEST(SnapshotEmpty, AnEmptyCatalogueAndAMissingCounterRow)
{
    test::CatalogueFolder folder;
    Catalogue catalogue(folder.storage());
    // Without its counter row the catalogue must still give a snapshot, with generation 0 instead
    // of an error.
    folder.pool()->write([](Connection& db) { db.execute("DELETE FROM library_state"); });
    const LibrarySnapshot snapshot = catalogue.snapshot();
    EXPECT_TRUE(snapshot.roots.empty() && snapshot.directories.empty() && snapshot.clips.empty());
    EXPECT_EQ(snapshot.generation, 0);
    EXPECT_EQ(snapshot.removedCount, 0);
}

} // namespace
} // namespace quorv
