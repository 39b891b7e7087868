/*
 * Tests the work queue that takes a clip from pending to ready: claiming, storing metadata and
 * stills, failing, releasing, retrying and recovering after an interruption. Tests seed jobs
 * through a second connection pool, act through the Catalogue and read the job columns back with
 * plain SQL. A claimed Clip carries the revision it was claimed at, and later writes count only
 * while that revision is current. The generation is watched throughout: stored metadata and stills
 * raise it, while the job state changes tested here do not.
 */
#include "QuorvCore/Catalogue/Catalogue.h"

#include "CatalogueFixture.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Catalogue/MetadataSearchText.h"
#include "QuorvCore/Support/CodingError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace quorv {
namespace {

MediaMetadata sampleMetadata(double duration = 12.5)
{
    MediaMetadata metadata;
    metadata.duration = duration;
    metadata.width = 1920;
    metadata.height = 1080;
    metadata.codec = "H.264";
    metadata.captured = 1700000000.0;
    // The last literal is split because a hex escape takes in every hex digit that follows, so 70
    // would be read as part of \x93.
    metadata.fields = {{"Camera", "Make", "ACME"}, {"Lens", "Model", "Zoom 24\xE2\x80\x93" "70"}};
    metadata.frameRate = 25;
    metadata.bitRate = 8e6;
    metadata.audioChannels = 2;
    return metadata;
}

// Gives every test one online root, R, and lets it reach the same database through the Catalogue
// and through plain SQL.
class Queue : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalogue_ = std::make_unique<Catalogue>(folder_.storage());
        pool_ = folder_.pool();
        pool_->write([](Connection& db) { test::seedRoot(db, "R"); });
    }

    // A pending clip of a root, in a folder, at a priority.
    void seedPending(const std::string& id, const std::string& rootID, const std::string& relativePath,
                     std::int64_t priority = 1)
    {
        pool_->write([&](Connection& db) {
            test::seedClip(db, {.id = id, .rootID = rootID, .relativePath = relativePath, .jobState = "pending"});
            // The claim order uses the folder, so it is set from the path: a/z.mov gives a, and
            // top.mov gives an empty folder.
            const std::size_t slash = relativePath.rfind('/');
            db.execute("UPDATE assets SET directory=? WHERE id=?",
                       slash == std::string::npos ? std::string() : relativePath.substr(0, slash), id);
            db.execute("UPDATE jobs SET priority=? WHERE assetID=?", priority, id);
        });
    }

    // Reads every column as text, so a priority of 4 comes back as "4". The column name is put
    // into the SQL itself, since names cannot be bound as parameters; pass only fixed names. A
    // missing row reads as an empty string.
    std::string jobColumn(const std::string& id, const std::string& column) const
    {
        return test::readFrom(*pool_, [&](Connection& db) {
            return db.queryValue<std::string>("SELECT CAST(" + column + " AS TEXT) FROM jobs WHERE assetID=?", id).value_or("");
        });
    }

    std::int64_t count(const std::string& sql) const
    {
        // No COUNT can yield -1, so a query without a result cannot pass for a count of 0.
        return test::readFrom(*pool_, [&](Connection& db) { return db.queryValue<std::int64_t>(sql).value_or(-1); });
    }

    // Moves a clip on to the next revision behind the back of a caller holding the old one.
    void changeContent(const std::string& id)
    {
        // Clip and job move to the new revision together, and the job starts over at the metadata
        // stage.
        pool_->write([&](Connection& db) {
            db.execute("UPDATE assets SET revision=revision+1 WHERE id=?", id);
            db.execute("UPDATE jobs SET revision=revision+1,state='pending',stage='metadata' WHERE assetID=?", id);
        });
    }

    test::CatalogueFolder folder_;
    std::unique_ptr<Catalogue> catalogue_;
    std::unique_ptr<ConnectionPool> pool_;
};

// A claim picks the lowest priority number first, then goes by folder and path. Clips that cannot
// be read now, because their root is offline or their file is unavailable, are passed over and
// stay pending.
TEST_F(Queue, ClaimsInPriorityRootFolderAndPathOrder)
{
    pool_->write([](Connection& db) {
        test::seedRoot(db, "NAS");
        db.execute("UPDATE roots SET sourceType='nas' WHERE id='NAS'");
        test::seedRoot(db, "OFF", false);
    });
    seedPending("LATER", "R", "a/z.mov", 2);
    seedPending("UPPER_B", "R", "B/a.mov");
    seedPending("LOWER_A", "R", "a/y.mov");
    seedPending("TOP", "R", "top.mov");
    seedPending("NAS1", "NAS", "n.mov");
    seedPending("OFFLINE", "OFF", "o.mov");
    seedPending("GONE_FILE", "R", "gone.mov");
    pool_->write([](Connection& db) { db.execute("UPDATE assets SET available=0 WHERE id='GONE_FILE'"); });

    const auto claim = [&](std::optional<std::string> root, bool localOnly) {
        const std::optional<Clip> clip = catalogue_->claimNext(root, localOnly);
        return clip ? clip->id : std::string("none");
    };
    EXPECT_EQ(claim("NAS", true), "NAS1") << "a root id wins over local-only";
    // NAS1 is already running and the root has no other clip, so a second claim finds nothing.
    EXPECT_EQ(claim("NAS", false), "none");

    std::vector<std::string> order;
    // Each claim sets a job to running and so takes it out of the next search, which is what ends
    // this loop.
    for (std::string id = claim(std::nullopt, true); id != "none"; id = claim(std::nullopt, true))
        order.push_back(id);
    // TOP has the empty folder, which sorts first. Folder a comes before B, so case is ignored; by
    // plain bytes B would lead. LATER is in folder a too, but its priority of 2 puts it behind
    // every clip of priority 1.
    EXPECT_EQ(order, (std::vector<std::string>{"TOP", "LOWER_A", "UPPER_B", "LATER"}));
    EXPECT_EQ(jobColumn("TOP", "state"), "running");
    EXPECT_EQ(jobColumn("OFFLINE", "state"), "pending");
    EXPECT_EQ(jobColumn("GONE_FILE", "state"), "pending");
}

TEST_F(Queue, ClaimedClipReadsAsPendingAndNothingWaitingWritesNothing)
{
    EXPECT_FALSE(catalogue_->claimNext(std::nullopt, false));
    seedPending("A", "R", "a.mov");
    const std::optional<Clip> clip = catalogue_->claimNext(std::nullopt, false);
    ASSERT_TRUE(clip);
    // The job row is already running at this point, but the returned clip still shows the status
    // from before the claim.
    EXPECT_EQ(clip->status, "pending");
    // A running job is not handed out a second time.
    EXPECT_FALSE(catalogue_->claimNext(std::nullopt, false));
}

// Walks one clip through the normal order: claim, metadata, stills. Metadata moves the job's stage
// from metadata to previews, and complete makes it ready.
TEST_F(Queue, MetadataAndStillsAreStoredForTheCurrentRevision)
{
    seedPending("A", "R", "a.mov");
    const Clip clip = *catalogue_->claimNext(std::nullopt, true);
    std::int64_t generation = catalogue_->generation();

    catalogue_->saveMetadata(sampleMetadata(), clip);
    // The expected value moves along with each write, so every step is seen to raise the
    // generation by exactly one.
    EXPECT_EQ(catalogue_->generation(), ++generation);
    EXPECT_EQ(jobColumn("A", "stage"), "previews");
    EXPECT_EQ(catalogue_->metadata(clip), sampleMetadata());
    const Clip stored = catalogue_->requireClip("A");
    EXPECT_EQ(stored.duration, 12.5);
    EXPECT_EQ(stored.codec, "H.264");
    EXPECT_EQ(stored.captured, 1700000000.0);

    const std::vector<PreviewFrame> frames = {{"F0", "A", 0, 0.5, 0.48, "previews/A/r1/frame-00.jpg"},
                                              {"F1", "A", 1, 1.5, 1.48, "previews/A/r1/frame-01.jpg"}};
    EXPECT_TRUE(catalogue_->complete(clip, frames));
    EXPECT_EQ(catalogue_->generation(), ++generation);
    EXPECT_EQ(jobColumn("A", "state"), "ready");
    EXPECT_EQ(jobColumn("A", "stage"), "complete");
    EXPECT_EQ(catalogue_->frames("A"), frames);

    // Storing again replaces the set; enrichment of a ready clip keeps it ready and complete.
    EXPECT_TRUE(catalogue_->complete(clip, {frames[1]}));
    EXPECT_EQ(catalogue_->frames("A").size(), 1u);
    catalogue_->saveMetadata(sampleMetadata(30), clip);
    // One step for the second complete and one for the new metadata.
    EXPECT_EQ(catalogue_->generation(), generation + 2);
    EXPECT_EQ(jobColumn("A", "state"), "ready");
    EXPECT_EQ(jobColumn("A", "stage"), "complete");
    EXPECT_EQ(catalogue_->requireClip("A").duration, 30);
    // New metadata replaces the row of the clip and does not add another.
    EXPECT_EQ(count("SELECT COUNT(*) FROM details"), 1);

    // A duplicate ordinal fails the whole write and keeps the previous stills.
    EXPECT_ANY_THROW(catalogue_->complete(clip, {frames[0], {"F9", "A", 0, 0, 0, "x"}}));
    EXPECT_EQ(catalogue_->frames("A"), std::vector<PreviewFrame>{frames[1]});
}

// The caller holds the clip at the revision it claimed, while the catalogue has moved on by one.
// Each of the four writes must then do nothing, or results made from old content would be stored
// for the new.
TEST_F(Queue, StaleWritesChangeNothing)
{
    seedPending("A", "R", "a.mov");
    const Clip claimed = *catalogue_->claimNext(std::nullopt, true);
    changeContent("A");
    const std::int64_t generation = catalogue_->generation();

    catalogue_->saveMetadata(sampleMetadata(), claimed);
    EXPECT_FALSE(catalogue_->complete(claimed, {{"F0", "A", 0, 0, 0, "p"}}));
    catalogue_->fail(claimed, "Broken");
    // release acts on running jobs only. With the job still pending, a release that ignored the
    // revision would leave no trace.
    pool_->write([](Connection& db) { db.execute("UPDATE jobs SET state='running' WHERE assetID='A'"); });
    catalogue_->release(claimed);

    EXPECT_EQ(catalogue_->generation(), generation);
    EXPECT_EQ(count("SELECT COUNT(*) FROM details"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM frames"), 0);
    EXPECT_EQ(jobColumn("A", "state"), "running");
    EXPECT_EQ(jobColumn("A", "stage"), "metadata");
    // Still empty, so the stale failure was not recorded either.
    EXPECT_EQ(jobColumn("A", "error"), "");
}

// The two claims come back in path order, so a and b are the clips of the same letters. One fails
// and one is released, which shows that retryFailures is what brings the failed one back and that
// it also clears the error text.
TEST_F(Queue, FailReleaseAndRetry)
{
    seedPending("A", "R", "a.mov");
    seedPending("B", "R", "b.mov");
    const Clip a = *catalogue_->claimNext(std::nullopt, true);
    const Clip b = *catalogue_->claimNext(std::nullopt, true);
    const std::int64_t generation = catalogue_->generation();

    catalogue_->fail(a, "The file could not be read.");
    EXPECT_EQ(jobColumn("A", "state"), "failed");
    EXPECT_EQ(jobColumn("A", "error"), "The file could not be read.");
    catalogue_->release(b);
    EXPECT_EQ(jobColumn("B", "state"), "pending");
    catalogue_->release(a);
    EXPECT_EQ(jobColumn("A", "state"), "failed") << "only running jobs are released";

    catalogue_->retryFailures();
    EXPECT_EQ(jobColumn("A", "state"), "pending");
    EXPECT_EQ(jobColumn("A", "error"), "");
    // Failing, releasing and retrying change the job only and leave the generation alone.
    EXPECT_EQ(catalogue_->generation(), generation);
}

// JSON has no way to write NaN, so encoding fails. It has to fail before the write starts, so that
// neither the details row nor the generation changes.
TEST_F(Queue, NonFiniteMetadataIsRefusedBeforeWriting)
{
    seedPending("A", "R", "a.mov");
    const Clip clip = *catalogue_->claimNext(std::nullopt, true);
    MediaMetadata metadata = sampleMetadata();
    metadata.frameRate = std::numeric_limits<double>::quiet_NaN();
    const std::int64_t generation = catalogue_->generation();
    EXPECT_THROW(catalogue_->saveMetadata(metadata, clip), CodingError);
    EXPECT_EQ(catalogue_->generation(), generation);
    EXPECT_EQ(count("SELECT COUNT(*) FROM details"), 0);
}

// Sets up what an interrupted run leaves behind: two running jobs, an open scan, and ready clips
// whose stills may be gone. KEPT has its file, LOST has a row without a file, NOSTILLS has no row,
// and OFFLINE lacks its file but belongs to an offline root.
TEST_F(Queue, RecoveryRequeuesInterruptedWorkAndClipsWithMissingStills)
{
    pool_->write([](Connection& db) { test::seedRoot(db, "OFF", false); });
    seedPending("RUN1", "R", "r1.mov");
    seedPending("RUN2", "R", "r2.mov");
    catalogue_->claimNext(std::nullopt, true);
    catalogue_->claimNext(std::nullopt, true);
    const std::string scan = catalogue_->beginScan("R");

    std::filesystem::create_directories(folder_.storage() / "previews/KEPT");
    std::ofstream(folder_.storage() / "previews/KEPT/f.jpg") << "jpeg";
    pool_->write([](Connection& db) {
        test::seedClip(db, {.id = "KEPT", .rootID = "R", .relativePath = "kept.mov"});
        test::seedClip(db, {.id = "LOST", .rootID = "R", .relativePath = "lost.mov"});
        test::seedClip(db, {.id = "NOSTILLS", .rootID = "R", .relativePath = "none.mov"});
        test::seedClip(db, {.id = "OFFLINE", .rootID = "OFF", .relativePath = "off.mov"});
        // Gives the ready clips a finished stage and a priority of 4, so the checks below can tell
        // that the stage goes back while the priority stays.
        db.execute("UPDATE jobs SET stage='complete',priority=4 WHERE state='ready'");
        db.execute("INSERT INTO frames(id,assetID,ordinal,requested,actual,path) VALUES"
                   "('K','KEPT',0,0,0,'previews/KEPT/f.jpg'),('L','LOST',0,0,0,'previews/LOST/f.jpg'),"
                   "('O','OFFLINE',0,0,0,'previews/OFFLINE/f.jpg')");
    });
    const std::int64_t generation = catalogue_->generation();

    catalogue_->recoverInterruptedWork();

    EXPECT_EQ(jobColumn("RUN1", "state"), "pending");
    EXPECT_EQ(jobColumn("RUN2", "state"), "pending");
    // The open scan must be closed, but as incomplete, since it never got to its end.
    EXPECT_EQ(count("SELECT COUNT(*) FROM scans WHERE finished IS NULL OR complete<>0"), 0) << scan;
    EXPECT_EQ(jobColumn("KEPT", "state"), "ready");
    // Both go back to the previews stage and not to metadata, as only their stills need to be made
    // again.
    for (const char* id : {"LOST", "NOSTILLS"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(jobColumn(id, "state"), "pending");
        EXPECT_EQ(jobColumn(id, "stage"), "previews");
        EXPECT_EQ(jobColumn(id, "priority"), "4");
    }
    // A root that is offline gives no reason to queue its clips, so this one stays ready despite
    // the missing file.
    EXPECT_EQ(jobColumn("OFFLINE", "state"), "ready");
    EXPECT_EQ(catalogue_->generation(), generation);
}

// Recovery reads two clips at a time here: a clip with a missing still on each side of a
// boundary, a boundary that ends the clips exactly, an offline clip inside a read, and a still
// folder that cannot be listed (a file stands where it belongs).
TEST_F(Queue, RecoveryChecksEveryReadOfClips)
{
    pool_->write([](Connection& db) { test::seedRoot(db, "OFF", false); });
    struct Case {
        const char* id;
        const char* rootID;
        // When false, 0.jpg is written and 1.jpg is not: one missing still out of two is enough to
        // queue the clip again.
        bool stillsOnDisk;
        const char* expectedState;
    };
    // B2 lacks a still just as B does, but its root is offline, so it must stay ready. E ends up
    // without any still once its folder is replaced below.
    const std::vector<Case> cases = {
        {"A", "R", true, "ready"},   {"B", "R", false, "pending"},  {"B2", "OFF", false, "ready"},
        {"C", "R", false, "pending"}, {"D", "R", true, "ready"},    {"E", "R", false, "pending"},
        {"F", "R", true, "ready"},
    };
    for (const Case& clip : cases) {
        const std::string folder = std::string("previews/") + clip.id + "/r1";
        std::filesystem::create_directories(folder_.storage() / folder);
        for (const char* still : {"0.jpg", "1.jpg"})
            if (clip.stillsOnDisk || std::string(still) == "0.jpg")
                std::ofstream(folder_.storage() / folder / still) << "jpeg";
        pool_->write([&](Connection& db) {
            test::seedClip(db, {.id = clip.id, .rootID = clip.rootID, .relativePath = std::string(clip.id) + ".mov"});
            for (int ordinal = 0; ordinal < 2; ++ordinal)
                db.execute("INSERT INTO frames(id,assetID,ordinal,requested,actual,path) VALUES(?,?,?,0,0,?)",
                           std::string(clip.id) + std::to_string(ordinal), clip.id, ordinal,
                           folder + "/" + std::to_string(ordinal) + ".jpg");
        });
    }
    // The folder has to go first, because a file cannot be opened for writing under the name of an
    // existing folder. Recovery must treat E as a clip with missing stills and carry on to F.
    std::filesystem::remove_all(folder_.storage() / "previews/E");
    std::ofstream(folder_.storage() / "previews/E") << "not a folder";

    CatalogueOptions options;
    // Two clips per read split these seven over several reads, so a mistake at a boundary would
    // skip a clip or check it wrongly. The fixture's own catalogue keeps its default, hence the
    // separate instance.
    options.recoveryClipsPerRead = 2;
    Catalogue(folder_.storage(), options).recoverInterruptedWork();

    for (const Case& clip : cases) {
        SCOPED_TRACE(clip.id);
        EXPECT_EQ(jobColumn(clip.id, "state"), clip.expectedState);
    }
}

TEST_F(Queue, StoredMetadataReader)
{
    pool_->write([](Connection& db) {
        test::seedClip(db, {.id = "A", .rootID = "R", .relativePath = "a.mov", .revision = 2});
        test::seedClip(db, {.id = "GONE", .rootID = "R", .relativePath = "g.mov", .jobState = "removed",
                            .removed = true});
        test::seedClip(db, {.id = "BAD", .rootID = "R", .relativePath = "b.mov"});
        // This JSON has a duration and none of the other fields. Reading it must raise a
        // CodingError instead of passing for a clip without metadata.
        db.execute("INSERT INTO details(assetID,revision,json,searchText) VALUES('BAD',1,'{\"duration\":1}','')");
    });
    Clip clip = catalogue_->requireClip("A");
    EXPECT_FALSE(catalogue_->metadata(clip)) << "no row";
    catalogue_->saveMetadata(sampleMetadata(), clip);
    EXPECT_EQ(catalogue_->metadata(clip), sampleMetadata());
    // The details were stored for revision 2. A caller that still holds revision 1 gets nothing,
    // not the details of other content.
    clip.revision = 1;
    EXPECT_FALSE(catalogue_->metadata(clip)) << "another revision";

    struct Case {
        const char* id;
        ContentAccessError::Code expected;
    };
    // A clip that cannot be used raises an error that says why, unlike a usable clip without
    // details, which just gives an empty result.
    for (const Case& c : {Case{"UNKNOWN", ContentAccessError::Code::unknownClip},
                          Case{"GONE", ContentAccessError::Code::sourceRemoved}}) {
        SCOPED_TRACE(c.id);
        Clip missing = clip;
        missing.id = c.id;
        try {
            catalogue_->metadata(missing);
            ADD_FAILURE() << "expected a content error";
        } catch (const ContentAccessError& error) {
            EXPECT_EQ(error.code(), c.expected);
        }
    }
    EXPECT_THROW(catalogue_->metadata(catalogue_->requireClip("BAD")), CodingError);
}

// Each field adds its label and value in lower case, joined by spaces. The group names Camera and
// Lens are left out, as are the codec and the other plain members, and the dash between the
// numbers is kept.
TEST(MetadataSearchText, KeepsLabelsAndValuesFolded)
{
    EXPECT_EQ(metadataSearchText(sampleMetadata()), "make acme model zoom 24\xE2\x80\x93" "70");
    EXPECT_EQ(metadataSearchText(MediaMetadata{}), "");
}

// The path is joined to the storage folder without a look at the disk: this test never creates the
// file.
TEST_F(Queue, PreviewURLAppendsThePath)
{
    EXPECT_EQ(catalogue_->previewURL("previews/A/r1/frame-00.jpg"),
              catalogue_->storageURL() / "previews/A/r1/frame-00.jpg");
}

} // namespace
} // namespace quorv
