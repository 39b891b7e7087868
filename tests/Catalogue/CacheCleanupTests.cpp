/*
 * Exercises how clips are revoked and how their cached files later disappear, using a real
 * catalogue database and storage folder. Revoking marks the clip rows as removed and puts cache
 * paths in the cache_cleanup table, but deletes no files itself. The deletion happens when a
 * Catalogue is next constructed on the same folder, so the tests close and reopen the catalogue to
 * trigger it. A separate connection pool on that database seeds rows and inspects results
 * alongside the catalogue object. The last test covers leftover staging entries, which are found
 * by name rather than through the queue.
 */
#include "QuorvCore/Catalogue/Catalogue.h"

#include "CatalogueFixture.h"
#include "QuorvCore/Catalogue/Database/ConnectionPool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace quorv {
namespace {

// Two live clips A and B with stills, stored details and an embedding, and shots that use
// them (one with a still, one without), plus clip C that stays.
class Removal : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalogue_ = std::make_unique<Catalogue>(folder_.storage());
        pool_ = folder_.pool();
        pool_->write([](Connection& db) {
            test::seedRoot(db, "R");
            for (const char* id : {"A", "B", "C"})
                test::seedClip(db, {.id = id, .rootID = "R", .relativePath = std::string(id) + ".mov"});
            // These values are set so that the revoke test can tell the fields that survive
            // (favorite, notes) from those that are reset (duration, size, codec, captured).
            db.execute("UPDATE assets SET favorite=1,notes='keep',duration=9,width=640,height=360,codec='h264',"
                       "captured=5 WHERE id='A'");
            db.execute("INSERT INTO frames(id,assetID,ordinal,requested,actual,path) VALUES"
                       "('FA','A',0,0,0,'previews/A/r1/frame-00.jpg'),('FB','B',0,0,0,'previews/B/r1/frame-00.jpg')");
            db.execute("INSERT INTO details(assetID,revision,json,searchText) VALUES('A',1,'{}','')");
            db.execute("INSERT INTO embeddings(frameID,assetID,revision,model,vector) VALUES('FA','A',1,'m',x'00')");
            db.execute("INSERT INTO shotlists(id,title,created,updated) VALUES('L','List',0,0)");
            db.execute("INSERT INTO shots(id,shotlistID,position,clipID,revision,framePath,role) VALUES"
                       "('S1','L',0,'A',1,'shot-previews/S1.jpg','opener'),('S2','L',1,'A',1,NULL,''),"
                       "('S3','L',2,'C',1,'shot-previews/S3.jpg','')");
        });
    }

    // Runs the static revoke inside one write transaction, so the row changes and the queued paths
    // are committed together.
    void revoke(const std::vector<std::string>& ids)
    {
        pool_->write([&](Connection& db) { Catalogue::revoke(ids, db); });
    }

    // Returns a set so that comparisons don't depend on the order in which rows were queued.
    std::set<std::string> queued()
    {
        std::set<std::string> paths;
        pool_->read([&](Connection& db) {
            for (const std::string& path : db.fetchAll("SELECT path FROM cache_cleanup",
                                                       [](const Row& row) { return row.get<std::string>("path"); }))
                paths.insert(path);
        });
        return paths;
    }

    // If the query leaves no result, value() throws std::bad_optional_access, so the test fails
    // instead of comparing against a default.
    template <class T>
    T value(const std::string& sql)
    {
        std::optional<T> result;
        pool_->read([&](Connection& db) { result = db.queryValue<T>(sql); });
        return result.value();
    }

    // The temporary stream closes at the end of its statement, so the file is complete on disk
    // before the next step.
    void writeFile(const std::string& relative)
    {
        const std::filesystem::path path = folder_.storage() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "jpeg";
    }

    // Uses symlink_status because it does not follow a final link: a link counts as present even
    // when its target is gone, and a removed link counts as absent even when its target remains.
    bool exists(const std::string& relative) const
    {
        return std::filesystem::symlink_status(folder_.storage() / relative).type() !=
               std::filesystem::file_type::not_found;
    }

    // Members are destroyed in reverse order, so the pool and the catalogue are released before
    // the folder they use.
    test::CatalogueFolder folder_;
    std::unique_ptr<Catalogue> catalogue_;
    std::unique_ptr<ConnectionPool> pool_;
};

TEST_F(Removal, RevokeSoftDeletesAndQueuesCachesOnce)
{
    const std::int64_t before = catalogue_->generation();
    revoke({});
    EXPECT_EQ(catalogue_->generation(), before);

    // Two clips in one call move the counter by one, not two.
    revoke({"A", "B"});
    EXPECT_EQ(catalogue_->generation(), before + 1);
    // Each clip contributes two whole folders. Only S1 adds a still, because S2 has none and S3
    // uses clip C, which gives five paths.
    EXPECT_EQ(queued(), (std::set<std::string>{"previews/A", "ranges/A", "shot-previews/S1.jpg", "previews/B",
                                               "ranges/B"}));
    EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM assets WHERE removed=1 AND available=0 AND revision=2"), 2);
    // The expected text joins 1, keep, 0.0, 0, 0, an empty codec, - for a NULL captured, and the
    // identity 1:2.
    EXPECT_EQ(value<std::string>("SELECT favorite||notes||duration||width||height||codec||COALESCE(captured,'-')||"
                                 "identity FROM assets WHERE id='A'"),
              "1keep0.000-1:2");
    EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM frames"), 0);
    EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM details"), 0);
    EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM embeddings"), 0);
    EXPECT_EQ(value<std::string>("SELECT group_concat(state) FROM jobs WHERE assetID IN ('A','B')"), "removed,removed");
    // Shots keep their place and clip, and lose only their still.
    EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM shots WHERE clipID='A' AND framePath IS NULL"), 2);
    EXPECT_EQ(value<std::string>("SELECT role FROM shots WHERE id='S1'"), "opener");
    EXPECT_EQ(value<std::string>("SELECT framePath FROM shots WHERE id='S3'"), "shot-previews/S3.jpg");
    EXPECT_EQ(catalogue_->requireClip("C").status, "ready");

    // Revoking again keeps the revision, queues the paths again (still once each) and moves
    // the counter.
    pool_->write([](Connection& db) { db.execute("DELETE FROM cache_cleanup WHERE path='ranges/A'"); });
    // Four paths are left at this point. S1's framePath is already NULL, so its still remains
    // queued from the first call, and ranges/A coming back makes five again.
    revoke({"A"});
    EXPECT_EQ(catalogue_->generation(), before + 2);
    EXPECT_EQ(value<std::int64_t>("SELECT revision FROM assets WHERE id='A'"), 2);
    EXPECT_EQ(queued().size(), 5u);
    EXPECT_TRUE(queued().contains("ranges/A"));
}

TEST_F(Removal, RevokeRollsBackWithItsTransaction)
{
    const std::int64_t before = catalogue_->generation();
    // The exception comes after revoke has returned, so its finished changes must be undone by the
    // caller's transaction.
    EXPECT_THROW(pool_->write([](Connection& db) {
        Catalogue::revoke({"A"}, db);
        throw std::runtime_error("caller failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(catalogue_->generation(), before);
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(catalogue_->requireClip("A").status, "ready");
}

TEST_F(Removal, OpeningDeletesQueuedCachesAndEmptiesTheQueue)
{
    // The r2 folder has no frames row, yet it must go too, because the queue names the clip's
    // whole folder and not single files.
    for (const char* file : {"previews/A/r1/frame-00.jpg", "previews/A/r2/contact-sheet.jpg",
                             "ranges/A/1-X/frame-00.jpg", "shot-previews/S1.jpg", "shot-previews/S3.jpg",
                             "previews/C/r1/frame-00.jpg"})
        writeFile(file);
    revoke({"A", "B"}); // B's folders were never made, or were deleted by hand
    // Without this reset, make_unique would build the new catalogue while the old one was still
    // open.
    catalogue_.reset();

    catalogue_ = std::make_unique<Catalogue>(folder_.storage());
    // B's missing folders count as done, so their entries leave the queue as well.
    EXPECT_TRUE(queued().empty());
    for (const char* gone : {"previews/A", "ranges/A", "shot-previews/S1.jpg"})
        EXPECT_FALSE(exists(gone)) << gone;
    for (const char* kept : {"previews", "ranges", "shot-previews/S3.jpg", "previews/C/r1/frame-00.jpg",
                             "catalogue.sqlite"})
        EXPECT_TRUE(exists(kept)) << kept;
}

// Entries that would reach outside the caches are never deleted; they stay queued (and are
// logged) while the entries around them are handled, and opening still succeeds.
TEST_F(Removal, CleanUpNeverLeavesTheCachesAndGoesOnPastRefusals)
{
    writeFile("mcp-settings.json");
    writeFile("previews/A/r1/frame-00.jpg");
    writeFile("shot-previews/S1.jpg");
    std::filesystem::create_symlink(folder_.storage() / "catalogue.sqlite",
                                    folder_.storage() / "shot-previews" / "link.jpg");
    std::filesystem::create_directories(folder_.storage() / "ranges");
    // Through this link, ranges/up/mcp-settings.json begins inside a cache folder but resolves to
    // a file in the storage root.
    std::filesystem::create_symlink(folder_.storage(), folder_.storage() / "ranges" / "up");
    // A recursive delete that followed this link would empty previews.
    std::filesystem::create_symlink(folder_.storage() / "previews", folder_.storage() / "shot-previews" / "tree");
    // These cover parent steps, a path through a link, a cache root itself, an absolute path and a
    // file outside the caches.
    const std::set<std::string> refused = {"previews/../catalogue.sqlite", "ranges/up/mcp-settings.json",
                                           "previews", "ranges/..", "/tmp", "", "mcp-settings.json"};
    pool_->write([&](Connection& db) {
        for (const std::string& path : refused)
            db.execute("INSERT INTO cache_cleanup(path) VALUES(?)", path);
        for (const char* path : {"previews/A", "shot-previews/link.jpg", "shot-previews/tree", "ranges/B"})
            db.execute("INSERT INTO cache_cleanup(path) VALUES(?)", path);
    });
    catalogue_.reset();
    catalogue_ = std::make_unique<Catalogue>(folder_.storage());

    // Exact equality also proves that the four acceptable entries left the queue, including
    // ranges/B, which never existed on disk.
    EXPECT_EQ(queued(), refused);
    // Links are removed as links; what they point at stays.
    EXPECT_FALSE(exists("shot-previews/link.jpg"));
    EXPECT_FALSE(exists("shot-previews/tree"));
    EXPECT_FALSE(exists("previews/A"));
    // S1.jpg stays because nothing was revoked here and its path was never queued.
    for (const char* kept : {"catalogue.sqlite", "mcp-settings.json", "previews", "ranges/up", "shot-previews/S1.jpg"})
        EXPECT_TRUE(exists(kept)) << kept;
    EXPECT_EQ(catalogue_->requireClip("C").status, "ready");

    // A later clean-up (as after a scan) reports success as well.
    EXPECT_NO_THROW(catalogue_->cleanRevokedCaches());
    EXPECT_EQ(queued(), refused);
}

// Only names starting with .pending- qualify, whether folder, file or link. The bare .pending and
// pending-y miss part of that prefix and stay.
TEST_F(Removal, DiscardsOnlyStagingEntries)
{
    writeFile(".pending-1B4E28BA/frame-00.jpg");
    writeFile(".pending-x");
    writeFile(".pending");
    writeFile("pending-y");
    writeFile("previews/A/r1/frame-00.jpg");
    // The link must go without its target, which the surviving preview frame checks below.
    std::filesystem::create_symlink(folder_.storage() / "previews", folder_.storage() / ".pending-link");

    catalogue_->discardAbandonedStaging();
    EXPECT_FALSE(exists(".pending-1B4E28BA"));
    EXPECT_FALSE(exists(".pending-x"));
    EXPECT_FALSE(exists(".pending-link"));
    for (const char* kept : {".pending", "pending-y", "previews/A/r1/frame-00.jpg", "catalogue.sqlite"})
        EXPECT_TRUE(exists(kept)) << kept;
}

} // namespace
} // namespace quorv
