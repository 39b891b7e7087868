/*
 * Checks how rows of the catalogue database turn into record values and how inserted records come
 * back. The tests fill a temporary catalogue inside a pool write, then fetch in a separate pool
 * read, handing a reader function to the connection along with the SQL. Readers look columns up by
 * name, so a query may add computed or surplus columns but must supply each one the record
 * requires. The cases cover derived clip fields, absent optionals stored as null, and the error
 * raised for a row that does not fit.
 */
#include "QuorvCore/Catalogue/Database/RecordRows.h"

#include "CatalogueFixture.h"
#include "QuorvCore/Catalogue/Database/ClipSelect.h"
#include "QuorvCore/Catalogue/Database/Connection.h"
#include "QuorvCore/Support/CodingError.h"

#include <gtest/gtest.h>

#include <string>

namespace quorv {
namespace {

using test::CatalogueFolder;
using test::ClipSeed;

// Gives each test its own storage folder and pool, so rows seeded by one test are not seen by
// another.
class RecordRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The catalogue is built and dropped at once: only what it does to the storage is wanted
        // here, and that comes before the pool is taken and the tests start inserting rows.
        Catalogue{folder_.storage()};
        pool_ = folder_.pool();
    }

    // The condition is written against the alias a used inside the clip query, and the id is bound
    // to the question mark. The result is empty when no row matches, which the orphan check relies
    // on.
    std::optional<Clip> clipByID(const std::string& id)
    {
        std::optional<Clip> clip;
        pool_->read([&](Connection& db) { clip = db.fetchOne(clipQuery("a.id=?"), readClip, id); });
        return clip;
    }

    // Declared before the pool so that it is destroyed after it: members go in reverse order, and
    // the pool must be gone before its folder is.
    CatalogueFolder folder_;
    std::unique_ptr<ConnectionPool> pool_;
};

TEST_F(RecordRows, ClipSelectDerivesStatusErrorAndCover)
{
    pool_->write([](Connection& db) {
        test::seedRoot(db, "UP");
        // The false makes the whole root unavailable. That alone turns OFFLINE into a missing
        // clip, since its own seed sets no availability flag.
        test::seedRoot(db, "DOWN", false);
        test::seedClip(db, {.id = "READY", .rootID = "UP", .relativePath = "d/ready.mov"});
        test::seedClip(db, {.id = "GONE", .rootID = "UP", .relativePath = "gone.mov", .available = false});
        test::seedClip(db, {.id = "OFFLINE", .rootID = "DOWN", .relativePath = "offline.mov"});
        // Removed, unavailable and on an unavailable root all at once, yet expected as "removed":
        // that status has to win over "missing".
        test::seedClip(db, {.id = "REMOVED", .rootID = "DOWN", .relativePath = "removed.mov", .jobState = "removed",
                            .revision = 2, .available = false, .removed = true});
        test::seedClip(db, {.id = "FAILED", .rootID = "UP", .relativePath = "failed.mov", .jobState = "failed"});
        test::seedClip(db, {.id = "PENDING", .rootID = "UP", .relativePath = "pending.mov", .jobState = "pending"});
        // The error text lives on the job row, so this shows that the clip query carries it over
        // into the clip.
        db.execute("UPDATE jobs SET error='This file has no readable video track.' WHERE assetID='FAILED'");
        // Twelve stills get ordinals 0 to 11, and the cover expected below is number 5, the lower
        // of the two in the middle. A query that took the first or last still would fail.
        for (int ordinal = 0; ordinal < 12; ++ordinal)
            insertPreviewFrame(db, {"F" + std::to_string(ordinal), "READY", ordinal, ordinal * 1.5, ordinal * 1.5 + 0.01,
                                    "previews/READY/r1/frame-" + std::to_string(ordinal) + ".jpg"});
        // A single still at ordinal 0 has to serve as the cover, even though the job is still
        // pending.
        insertPreviewFrame(db, {"G", "PENDING", 0, 0, 0, "previews/PENDING/r1/frame-00.jpg"});
        // An asset without a job row is never a clip.
        db.execute("INSERT INTO assets(id,rootID,relativePath,directory,identity,size,modified,lastSeen) "
                   "VALUES('ORPHAN','UP','orphan.mov','','9:9',1,1,'S')");
    });

    // Holds what is derived for one clip. An empty optional means the clip must have no error or
    // no cover, not that the check is skipped.
    struct Case {
        const char* id;
        const char* status;
        std::optional<std::string> error;
        std::optional<std::string> coverPath;
    };
    const Case cases[] = {
        {"READY", "ready", std::nullopt, "previews/READY/r1/frame-5.jpg"},
        {"GONE", "missing", std::nullopt, std::nullopt},
        {"OFFLINE", "missing", std::nullopt, std::nullopt},
        {"REMOVED", "removed", std::nullopt, std::nullopt},
        {"FAILED", "failed", "This file has no readable video track.", std::nullopt},
        {"PENDING", "pending", std::nullopt, "previews/PENDING/r1/frame-00.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto clip = clipByID(c.id);
        // Stops the test here if the clip was not found, because the lines below dereference it.
        ASSERT_TRUE(clip.has_value());
        EXPECT_EQ(clip->status, c.status);
        EXPECT_EQ(clip->error, c.error);
        EXPECT_EQ(clip->coverPath, c.coverPath);
    }
    EXPECT_FALSE(clipByID("ORPHAN").has_value());

    const Clip ready = *clipByID("READY");
    EXPECT_EQ(ready.rootID, "UP");
    EXPECT_EQ(ready.relativePath, "d/ready.mov");
    // The identity, size and times are not set in this test; they are the values the fixture seeds
    // by default, so changing those defaults breaks these lines.
    EXPECT_EQ(ready.identity, "1:2");
    EXPECT_EQ(ready.size, 100);
    EXPECT_EQ(ready.modified, 5.5);
    EXPECT_EQ(ready.added, 7.5);
    EXPECT_EQ(ready.revision, 1);
    EXPECT_FALSE(ready.favorite);
    EXPECT_FALSE(ready.captured.has_value());
    EXPECT_EQ(clipByID("REMOVED")->revision, 2);
}

TEST_F(RecordRows, RootsRoundTripWithAbsentOptionalsAsNull)
{
    LibraryRoot bare;
    bare.id = "BARE";
    bare.path = "/footage/bare";
    bare.name = "bare";
    // Starts as a copy of the bare root, then gets its own id and path so that both can be stored
    // side by side.
    LibraryRoot share = bare;
    share.id = "SHARE";
    share.path = "/run/user/0/gvfs/smb-share:server=nas,share=film";
    // The zero byte and 0xff would be cut off or altered if the bookmark were handled as text
    // instead of as a blob.
    share.bookmark = Blob{0x7b, 0x00, 0xff};
    share.available = false;
    share.sourceType = "nas";
    share.sourceIdentity = "smb://nas/film";
    share.remountURL = "smb://nas/film";
    // Present but empty, which must not come back as absent: the comparison below tells the two
    // apart.
    share.volumeRelativePath = "";
    share.connectionState = "offline";
    pool_->write([&](Connection& db) {
        insertLibraryRoot(db, bare);
        insertLibraryRoot(db, share);
    });
    pool_->read([&](Connection& db) {
        // Asks the database itself, because a reader that mapped an empty blob to an absent
        // bookmark would pass the comparison on the next line too.
        EXPECT_EQ(db.queryValue<std::int64_t>("SELECT bookmark IS NULL FROM roots WHERE id='BARE'"), 1);
        EXPECT_EQ(db.fetchOne("SELECT * FROM roots WHERE id='BARE'", readLibraryRoot), bare);
        EXPECT_EQ(db.fetchOne("SELECT * FROM roots WHERE id='SHARE'", readLibraryRoot), share);
    });
}

TEST_F(RecordRows, OrganisationRecordsReadByColumnName)
{
    pool_->write([](Connection& db) {
        test::seedRoot(db, "R");
        test::seedClip(db, {.id = "A", .rootID = "R", .relativePath = "a.mov"});
        db.executeScript(R"SQL(
            INSERT INTO directories(id,rootID,relativePath,name,lastSeen) VALUES('R:x/y','R','x/y','y','SCAN');
            INSERT INTO collections(id,name,notes,created) VALUES('C','Beach','sun',3.5);
            INSERT INTO shotlists(id,title,collectionID,created,updated) VALUES('S','Opening','C',1,2);
            INSERT INTO shots(id,shotlistID,position,clipID,revision,start,duration,framePath,role)
                VALUES('E1','S',0,'A',1,0.5,2,'shot-previews/E1.jpg','hook'),('E2','S',1,NULL,NULL,0,0,NULL,'');
        )SQL");
    });
    pool_->read([](Connection& db) {
        EXPECT_EQ(db.fetchOne("SELECT * FROM directories", readLibraryDirectory),
                  (LibraryDirectory{"R:x/y", "R", "x/y", "y"}));
        // The clip count is no column of the insert above; the query supplies it under the name
        // the reader looks for.
        EXPECT_EQ(db.fetchOne("SELECT c.*, 2 AS clipCount FROM collections c", readLibraryCollection),
                  (LibraryCollection{"C", "Beach", "sun", 3.5, 2}));
        // The insert names neither notes nor orientation, so the empty text and "Original" come
        // from the table's defaults.
        EXPECT_EQ(db.fetchOne("SELECT * FROM shotlists", readShotlist),
                  (Shotlist{"S", "Opening", "C", "", "Original", 1, 2}));
        const auto shots = db.fetchAll("SELECT * FROM shots ORDER BY position", readShotEntry);
        ASSERT_EQ(shots.size(), 2u);
        EXPECT_EQ(shots[0], (ShotEntry{"E1", "S", 0, "A", 1, 0.5, 2, "shot-previews/E1.jpg", "hook", ""}));
        // The second shot was stored with a null clip id, and that is what makes it a gap.
        EXPECT_TRUE(shots[1].isGap());
        EXPECT_FALSE(shots[1].revision.has_value());
    });
}

TEST_F(RecordRows, MissingNullOrMistypedRequiredColumnsFailTheFetch)
{
    struct Case {
        const char* name;
        const char* sql;
        CodingError::Code code;
        const char* column;
    };
    // Each query has no table behind it, so a row can be given exactly one fault. The column
    // expected in the error is the one at fault, not merely the first one read.
    const Case cases[] = {
        {"missing column", "SELECT 'F' AS id, 'A' AS assetID, 0 AS ordinal, 0.0 AS requested, 0.0 AS actual",
         CodingError::Code::missingValue, "path"},
        {"null in a required column", "SELECT 'F' AS id, NULL AS assetID, 0 AS ordinal, 0.0 AS requested, 0.0 AS actual, 'p' AS path",
         CodingError::Code::missingValue, "assetID"},
        {"text where an integer belongs", "SELECT 'F' AS id, 'A' AS assetID, 'first' AS ordinal, 0.0 AS requested, 0.0 AS actual, 'p' AS path",
         CodingError::Code::wrongType, "ordinal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pool_->read([&](Connection& db) {
            // Caught by hand instead of with a throw macro, since both the code and the column
            // name in the error are checked.
            try {
                (void)db.fetchOne(c.sql, readPreviewFrame);
                ADD_FAILURE() << "read a still from an unusable row";
            } catch (const CodingError& error) {
                EXPECT_EQ(error.code(), c.code);
                EXPECT_EQ(error.key(), c.column);
            }
        });
    }
    // Extra columns are ignored and integers read as doubles.
    pool_->read([](Connection& db) {
        EXPECT_EQ(db.fetchOne("SELECT 'F' AS id, 'A' AS assetID, 3 AS ordinal, 1 AS requested, 2 AS actual, 'p' AS path, "
                              "'extra' AS other",
                              readPreviewFrame),
                  (PreviewFrame{"F", "A", 3, 1.0, 2.0, "p"}));
    });
}

} // namespace
} // namespace quorv
