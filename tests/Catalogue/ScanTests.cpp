/*
 * Drives the catalogue's scanning calls against a temporary database and checks what they leave in
 * the clip rows, jobs, stills, folders and change counter. A scan runs from beginScan through
 * discover, discoverBatch or directory, each given the scan's id, to finishScan, whose last
 * argument says whether the scan was complete and so whether unseen clips may be retired. The
 * fixture keeps a catalogue and a separate connection pool on one storage folder: the catalogue
 * makes the changes under test, while the pool seeds rows, forces job states and reads results
 * back. Most files are made-up pairs of path and stamp, so identity, size and time can be varied
 * one at a time.
 */
#include "QuorvCore/Catalogue/Catalogue.h"

#include "CatalogueFixture.h"
#include "QuorvCore/SourceAccess/FileStamping.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace quorv {
namespace {

// One clip row with its job, as the scan tests compare it.
struct ClipState {
    // Compared before and after a scan to tell a clip that was kept from one that was created
    // anew.
    std::string id;
    std::string relativePath;
    std::string directory;
    // Starts at 1 and goes up by one on changed content, on retirement and on return; a rename or
    // move leaves it alone.
    std::int64_t revision = 0;
    bool removed = false;
    std::string jobState;
    std::string stage;
    std::int64_t priority = 0;
    // Counted from the frames table, so 0 after a content change shows that the old stills' rows
    // are gone.
    std::int64_t frames = 0;
};

// Gives each test one root "R" and helpers that run a scan, fake a finished preparation and read
// clips back with their jobs.
class Scans : public ::testing::Test {
protected:
    void SetUp() override { reset(); }

    // A fresh catalogue in a fresh storage folder with the one root "R".
    void reset()
    {
        // The pool and the catalogue must go first: assigning folder_ destroys the old folder,
        // whose storage they still have open. On the first call both pointers are null and the
        // resets do nothing.
        pool_.reset();
        catalogue_.reset();
        folder_ = std::make_unique<test::CatalogueFolder>();
        catalogue_ = std::make_unique<Catalogue>(folder_->storage());
        pool_ = folder_->pool();
        pool_->write([](Connection& db) { test::seedRoot(db, "R"); });
    }

    // The inner join leaves out a clip that has no job row. Rows come by time added and then by
    // id, so clips added at the same time need not appear in the order they were discovered.
    std::vector<ClipState> clips() const
    {
        std::vector<ClipState> result;
        pool_->read([&](Connection& db) {
            result = db.fetchAll(
                "SELECT a.id,a.relativePath,a.directory,a.revision,a.removed,j.state,j.stage,j.priority,"
                "(SELECT COUNT(*) FROM frames f WHERE f.assetID=a.id) AS frameCount FROM assets a JOIN jobs j ON "
                "j.assetID=a.id ORDER BY a.added, a.id",
                [](const Row& row) {
                    return ClipState{row.get<std::string>("id"),         row.get<std::string>("relativePath"),
                                     row.get<std::string>("directory"),  row.get<std::int64_t>("revision"),
                                     row.get<bool>("removed"),           row.get<std::string>("state"),
                                     row.get<std::string>("stage"),      row.get<std::int64_t>("priority"),
                                     row.get<std::int64_t>("frameCount")};
                });
        });
        return result;
    }

    // A wrong count is recorded as a failure but does not stop the test. An empty catalogue gives
    // a default ClipState, because front() on an empty vector is undefined; the caller's own
    // checks then fail as well.
    ClipState only() const
    {
        const auto all = clips();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? ClipState{} : all.front();
    }

    // One complete scan that sees exactly the given files.
    void scanWith(const std::vector<std::pair<std::string, FileStamp>>& files, bool complete = true)
    {
        // With an empty list and complete left true, no clip of the root is seen, which is how the
        // tests retire a clip.
        const std::string scan = catalogue_->beginScan("R");
        for (const auto& [path, stamp] : files)
            catalogue_->discover("R", path, stamp, scan);
        catalogue_->finishScan("R", scan, complete);
    }

    // Marks every clip ready with two stills, as a finished preparation leaves it.
    void prepareAll()
    {
        // Only rows are written: clip X gets frames X-0 and X-1, whose paths name no file on disk.
        // The paths contain r1, which fits clips at revision 1, so call this right after the first
        // scan.
        pool_->write([](Connection& db) {
            db.execute("UPDATE jobs SET state='ready',stage='complete'");
            db.execute("INSERT INTO frames(id,assetID,ordinal,requested,actual,path) SELECT id||'-0',id,0,0,0,"
                       "'previews/'||id||'/r1/frame-00.jpg' FROM assets");
            db.execute("INSERT INTO frames(id,assetID,ordinal,requested,actual,path) SELECT id||'-1',id,1,1,1,"
                       "'previews/'||id||'/r1/frame-01.jpg' FROM assets");
        });
    }

    // Members are destroyed in reverse order, so the pool and the catalogue close before the
    // folder goes.
    std::unique_ptr<test::CatalogueFolder> folder_;
    std::unique_ptr<Catalogue> catalogue_;
    std::unique_ptr<ConnectionPool> pool_;
};

// The defaults let a test change one property at a time: stamp("1:10") and stamp("1:10", 101)
// differ in size alone.
FileStamp stamp(const std::string& identity, std::int64_t size = 100, double modified = 1000.5)
{
    return {identity, size, modified};
}

TEST_F(Scans, NewFileBecomesPendingClipAndSeeingItAgainChangesNothing)
{
    const std::string scan = catalogue_->beginScan("R");
    // Read after beginScan, so the single step expected below belongs to discover alone.
    const std::int64_t before = catalogue_->generation();
    catalogue_->discover("R", "a/b/clip.mov", stamp("1:10"), scan);
    EXPECT_EQ(catalogue_->generation(), before + 1);
    const ClipState clip = only();
    EXPECT_EQ(clip.directory, "a/b");
    EXPECT_EQ(clip.revision, 1);
    EXPECT_EQ(clip.jobState, "pending");
    EXPECT_EQ(clip.stage, "metadata");
    // With no earlier job in the queue the first scan has priority 1, and its new jobs take that
    // value.
    EXPECT_EQ(clip.priority, 1);

    catalogue_->discover("R", "a/b/clip.mov", stamp("1:10"), scan);
    EXPECT_EQ(catalogue_->generation(), before + 1);
    EXPECT_EQ(only().id, clip.id);
}

// Each case starts from a/clip.mov with identity 1:10, size 100 and time 1000.5, already prepared.
// The same stamp at another path is a move and keeps revision 1, the ready job and both stills.
// Another stamp at the known path is new content: revision 2, a pending job back at the metadata
// stage and no stills. The clip's id survives either way.
TEST_F(Scans, KnownFileTransitions)
{
    struct Case {
        const char* name;
        std::string path;
        FileStamp seen;
        std::string expectedDirectory;
        std::int64_t expectedRevision;
        std::string expectedState;
        std::string expectedStage;
        std::int64_t expectedFrames;
    };
    // The touched case moves the time by only 0.25 s, from 1000.5 to 1000.75, so a comparison in
    // whole seconds would miss it.
    const Case cases[] = {
        {"rename keeps everything", "a/clip-2.mov", stamp("1:10"), "a", 1, "ready", "complete", 2},
        {"move into a subfolder", "a/sub/clip.mov", stamp("1:10"), "a/sub", 1, "ready", "complete", 2},
        {"replaced in place", "a/clip.mov", stamp("1:99", 200, 2000.0), "a", 2, "pending", "metadata", 0},
        {"touched", "a/clip.mov", stamp("1:10", 100, 1000.75), "a", 2, "pending", "metadata", 0},
        {"grown", "a/clip.mov", stamp("1:10", 101), "a", 2, "pending", "metadata", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not once per case, so each case needs its own fresh catalogue.
        reset();
        scanWith({{"a/clip.mov", stamp("1:10")}});
        prepareAll();
        const std::string id = only().id;
        // Read before beginScan, so the one step expected after discover covers both calls:
        // opening a scan must not move the counter.
        const std::int64_t before = catalogue_->generation();
        const std::string scan = catalogue_->beginScan("R");
        catalogue_->discover("R", c.path, c.seen, scan);
        EXPECT_EQ(catalogue_->generation(), before + 1);
        const ClipState clip = only();
        EXPECT_EQ(clip.id, id);
        EXPECT_EQ(clip.relativePath, c.path);
        EXPECT_EQ(clip.directory, c.expectedDirectory);
        EXPECT_EQ(clip.revision, c.expectedRevision);
        EXPECT_EQ(clip.jobState, c.expectedState);
        EXPECT_EQ(clip.stage, c.expectedStage);
        EXPECT_EQ(clip.frames, c.expectedFrames);
        // The first scan had priority 1 and its finished job still holds it, so the second scan
        // gets 1 + 1 = 2. Moved clips are not requeued, so their priority is not checked here.
        if (c.expectedState == "pending") {
            EXPECT_EQ(clip.priority, 2) << "a ready job takes the new scan's priority";
        }
    }
}

// File 1:1 turns up at b.mov, a path that the row of file 1:2 still holds. The moved clip must get
// the path, so the other row is put aside under a name made unique by its own id, and finishScan
// then retires it as unseen.
TEST_F(Scans, MovedFileTakesPathOfVanishedOneWhichIsRetired)
{
    scanWith({{"a.mov", stamp("1:1")}, {"b.mov", stamp("1:2")}});
    prepareAll();
    const auto before = clips();
    // Both clips may carry the same time added, which leaves their order to their ids, so they are
    // told apart by path and not by index.
    const std::string a = before[0].relativePath == "a.mov" ? before[0].id : before[1].id;
    const std::string b = a == before[0].id ? before[1].id : before[0].id;

    const std::string scan = catalogue_->beginScan("R");
    catalogue_->discover("R", "b.mov", stamp("1:1"), scan);
    catalogue_->finishScan("R", scan, true);

    for (const ClipState& clip : clips()) {
        if (clip.id == a) {
            EXPECT_EQ(clip.relativePath, "b.mov");
            EXPECT_EQ(clip.revision, 1);
            EXPECT_EQ(clip.jobState, "ready");
        } else {
            EXPECT_EQ(clip.id, b);
            EXPECT_EQ(clip.relativePath, "b.mov.missing-" + b);
            EXPECT_TRUE(clip.removed);
            // Losing the path and being retired cost one revision together, from 1 to 2.
            EXPECT_EQ(clip.revision, 2);
            EXPECT_EQ(clip.jobState, "removed");
        }
    }
    const auto queued = test::readFrom(*pool_, [](Connection& db) {
        return db.fetchAll("SELECT path FROM cache_cleanup ORDER BY path", [](const Row& row) {
            return row.get<std::string>("path");
        });
    });
    EXPECT_TRUE(queued.empty()) << "the scan's clean-up drains the queue";
}

// The revision is 1 on discovery, 2 on retirement and 3 on return. The stamp is the same as
// before, yet the job starts again at the metadata stage instead of going back to ready.
TEST_F(Scans, RetiredFileComesBackTwoRevisionsLater)
{
    scanWith({{"clip.mov", stamp("1:1")}});
    prepareAll();
    scanWith({});
    EXPECT_TRUE(only().removed);
    EXPECT_EQ(only().revision, 2);

    const std::int64_t before = catalogue_->generation();
    const std::string scan = catalogue_->beginScan("R");
    catalogue_->discover("R", "clip.mov", stamp("1:1"), scan);
    EXPECT_EQ(catalogue_->generation(), before + 1);
    const ClipState clip = only();
    EXPECT_FALSE(clip.removed);
    EXPECT_EQ(clip.revision, 3);
    EXPECT_EQ(clip.jobState, "pending");
    EXPECT_EQ(clip.stage, "metadata");
}

// A changed clip whose job is still waiting keeps its priority of 3, while a finished job is
// queued again with the scan's priority of 8. All three clips end up pending.
TEST_F(Scans, PriorityFollowsTheQueueAndWaitingJobsKeepTheirPlace)
{
    scanWith({{"waiting.mov", stamp("1:1")}, {"ready.mov", stamp("1:2")}});
    pool_->write([](Connection& db) {
        // The highest priority is put on the finished job on purpose: 7 + 1 = 8 shows that
        // finished jobs count, as the waiting one alone would give 3 + 1 = 4.
        db.execute("UPDATE jobs SET priority=3 WHERE assetID=(SELECT id FROM assets WHERE relativePath='waiting.mov')");
        db.execute("UPDATE jobs SET priority=7,state='ready',stage='complete' WHERE assetID=(SELECT id FROM assets "
                   "WHERE relativePath='ready.mov')");
    });
    const std::string scan = catalogue_->beginScan("R");
    EXPECT_EQ(test::readFrom(*pool_, [&](Connection& db) {
                  return db.queryValue<std::int64_t>("SELECT priority FROM scans WHERE id=?", scan);
              }),
              8);
    catalogue_->discover("R", "waiting.mov", stamp("1:1", 555), scan);
    catalogue_->discover("R", "ready.mov", stamp("1:2", 555), scan);
    // A scan id without a row has no priority to hand on; the file is still accepted and its job
    // gets 1.
    catalogue_->discover("R", "new.mov", stamp("1:3"), "NO-SUCH-SCAN");
    for (const ClipState& clip : clips()) {
        SCOPED_TRACE(clip.relativePath);
        const std::int64_t expected = clip.relativePath == "waiting.mov" ? 3 : clip.relativePath == "ready.mov" ? 8 : 1;
        EXPECT_EQ(clip.priority, expected);
        EXPECT_EQ(clip.jobState, "pending");
    }
}

TEST_F(Scans, IncompleteScanRetiresNothingButMovesTheCounter)
{
    scanWith({{"a/clip.mov", stamp("1:1")}});
    // The folder is recorded under a scan of its own that is never finished, so the later scans
    // count it as unseen.
    catalogue_->directory("R", "a", "a", catalogue_->beginScan("R"));
    const std::int64_t before = catalogue_->generation();
    // This scan sees neither the clip nor the folder, so only the false passed to finishScan keeps
    // them from being retired.
    const std::string scan = catalogue_->beginScan("R");
    catalogue_->finishScan("R", scan, false);
    EXPECT_EQ(catalogue_->generation(), before + 1);
    EXPECT_FALSE(only().removed);
    const auto folders = [&] {
        return test::readFrom(*pool_, [](Connection& db) { return db.queryValue<std::int64_t>("SELECT COUNT(*) FROM directories"); });
    };
    EXPECT_EQ(folders(), 1);

    // The same situation with a complete scan: the clip's row stays and is marked removed, while
    // the folder's row is deleted.
    scanWith({});
    EXPECT_TRUE(only().removed);
    EXPECT_EQ(folders(), 0);
}

// The id is built from the root and the path, "R:trip", so a change of display name cannot alter
// it. The name and lastSeen are rewritten without a step of the counter.
TEST_F(Scans, FolderSeenAgainKeepsItsIdAndTakesTheNewName)
{
    const std::string first = catalogue_->beginScan("R");
    catalogue_->directory("R", "trip", "trip", first);
    const std::int64_t before = catalogue_->generation();
    const std::string second = catalogue_->beginScan("R");
    catalogue_->directory("R", "trip", "Trip", second);
    EXPECT_EQ(catalogue_->generation(), before);
    pool_->read([&](Connection& db) {
        Statement statement = db.prepare("SELECT id,name,lastSeen FROM directories");
        // A failed ASSERT returns from this lambda only, not from the test, but it does keep row()
        // from being read without a row.
        ASSERT_TRUE(statement.step());
        EXPECT_EQ(statement.row().get<std::string>("id"), "R:trip");
        EXPECT_EQ(statement.row().get<std::string>("name"), "Trip");
        EXPECT_EQ(statement.row().get<std::string>("lastSeen"), second);
    });
    // An unknown root is refused at the start of a scan, unlike an unknown scan id, which discover
    // accepts.
    EXPECT_THROW(catalogue_->beginScan("NO-ROOT"), std::exception);
}

// Real files on disk: renaming keeps the clip, rewriting with another length or replacing
// the file gives a new revision.
TEST_F(Scans, RealFilesRenamedTouchedAndReplaced)
{
    test::TempDir source;
    // The stream is a temporary that closes at the end of the statement, so the content is on disk
    // before the file is stamped.
    const auto writeFile = [&](const std::string& name, const std::string& content) {
        std::ofstream(source / name, std::ios::binary | std::ios::trunc) << content;
    };
    const auto scanFolder = [&](const std::string& name) { scanWith({{name, stampFile(source / name)}}); };

    writeFile("clip.mov", "first");
    scanFolder("clip.mov");
    const ClipState created = only();

    std::filesystem::rename(source / "clip.mov", source / "renamed.mov");
    scanFolder("renamed.mov");
    EXPECT_EQ(only().id, created.id);
    EXPECT_EQ(only().revision, 1);

    // The length goes from 5 to 17 bytes, so the change shows even if the file system gives both
    // writes the same time.
    writeFile("renamed.mov", "rewritten, longer");
    scanFolder("renamed.mov");
    EXPECT_EQ(only().id, created.id);
    EXPECT_EQ(only().revision, 2);

    // Written under another name and renamed over the clip, so the path now holds a different
    // file. The clip is still matched by its path and keeps its id, with revision 3.
    writeFile("replacement.tmp", "other content");
    std::filesystem::rename(source / "replacement.tmp", source / "renamed.mov");
    scanFolder("renamed.mov");
    EXPECT_EQ(only().id, created.id);
    EXPECT_EQ(only().revision, 3);
}

TEST_F(Scans, ABatchIsOneWriteInWhichAFailedFileFailsAlone)
{
    scanWith({{"kept.mov", stamp("1:1")}, {"moved.mov", stamp("1:2")}});
    const auto before = clips();
    // A file the database refuses, as a full disk or a broken row would.
    pool_->write([](Connection& db) {
        // ABORT undoes only the failing insert and leaves the surrounding transaction open, which
        // is what lets the rest of the batch go on.
        db.execute("CREATE TRIGGER refuse BEFORE INSERT ON assets WHEN NEW.relativePath='refused.mov' "
                   "BEGIN SELECT RAISE(ABORT,'refused by the test'); END");
    });

    const std::string scan = catalogue_->beginScan("R");
    const std::int64_t generation = catalogue_->generation();
    // One file seen in place, one refused, one moved and one new. The refused file is not last, so
    // the files after it show that the batch carries on.
    const std::vector<DiscoveredFile> batch = {{"kept.mov", stamp("1:1")},
                                               {"refused.mov", stamp("1:3")},
                                               {"sub/moved.mov", stamp("1:2")},
                                               {"new.mov", stamp("1:4")}};
    const auto errors = catalogue_->discoverBatch("R", batch, scan);
    // There is one entry per file, in the order of the batch, and null means success. The size is
    // asserted because the entries are indexed below.
    ASSERT_EQ(errors.size(), batch.size());
    EXPECT_FALSE(errors[0]);
    // Asserted, since rethrowing a null exception pointer is undefined.
    ASSERT_TRUE(errors[1]);
    EXPECT_THROW(std::rethrow_exception(errors[1]), std::exception);
    EXPECT_FALSE(errors[2]);
    EXPECT_FALSE(errors[3]);
    EXPECT_EQ(catalogue_->generation(), generation + 1) << "one step for the whole batch";
    catalogue_->finishScan("R", scan, true);

    const auto byPath = [this] {
        std::map<std::string, ClipState> found;
        for (const ClipState& clip : clips())
            found[clip.relativePath] = clip;
        return found;
    };
    const auto idOf = [&](const std::string& path) {
        for (const ClipState& clip : before)
            if (clip.relativePath == path)
                return clip.id;
        return std::string();
    };
    auto after = byPath();
    // Checked before the lookups, because operator[] on the map adds a default entry for a path
    // that is missing.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after["kept.mov"].id, idOf("kept.mov"));
    EXPECT_EQ(after["sub/moved.mov"].id, idOf("moved.mov"));
    EXPECT_EQ(after["sub/moved.mov"].directory, "sub");
    EXPECT_EQ(after["new.mov"].revision, 1);

    // A batch that only sees clips again leaves the counter alone.
    const std::string rescan = catalogue_->beginScan("R");
    const std::int64_t settled = catalogue_->generation();
    const std::vector<DiscoveredFile> unchanged = {{"kept.mov", stamp("1:1")}, {"new.mov", stamp("1:4")}};
    for (const auto& error : catalogue_->discoverBatch("R", unchanged, rescan))
        EXPECT_FALSE(error);
    EXPECT_EQ(catalogue_->generation(), settled);
    catalogue_->finishScan("R", rescan, true);
    after = byPath();
    EXPECT_FALSE(after["kept.mov"].removed) << "seen again in place: its lastSeen was written";
    EXPECT_FALSE(after["new.mov"].removed);
    EXPECT_TRUE(after["sub/moved.mov"].removed) << "not in the rescan";
}

} // namespace
} // namespace quorv
