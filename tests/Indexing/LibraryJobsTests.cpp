// The agent job registry over a real catalogue, engine and ffmpeg clips: refreshes that join,
// follow the user's run and count what changed; range jobs with their stills, failures and
// admission; stop, pruning, and range stills that stay readable while their job is held.
#include "QuorvCore/Indexing/LibraryJobs.h"

#include "FootageLibrary.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Catalogue/LibraryError.h"
#include "QuorvCore/Indexing/IndexEngine.h"
#include "QuorvCore/Indexing/ClipRangeStills.h"
#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/LibraryWorkError.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/HeldCall.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace quorv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::IsEmpty;
using ::testing::ResultOf;
using ::testing::SizeIs;
using ::testing::Throws;

auto throwsWork(LibraryWorkError::Code code)
{
    return Throws<LibraryWorkError>(ResultOf([](const LibraryWorkError& e) { return e.code(); }, code));
}

auto throwsContent(ContentAccessError::Code code)
{
    return Throws<ContentAccessError>(ResultOf([](const ContentAccessError& e) { return e.code(); }, code));
}

void appendBytes(const fs::path& file)
{
    std::ofstream(file, std::ios::app | std::ios::binary) << "appended";
}

// True once the condition holds; false after a generous bound, so a fault fails, not hangs.
bool eventually(const std::function<bool()>& condition)
{
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A preparation run of the user's, held inside its first progress report until released.
class HeldUserRun {
public:
    explicit HeldUserRun(IndexEngine& engine)
        : thread_([this, &engine] {
              try {
                  engine.run(false, [this](const LibrarySnapshot&, const IndexProgress&) {
                      if (!entered_.isOpen()) {
                          entered_.open();
                          release_.waitFor(30s);
                      }
                  });
              } catch (const std::exception& error) {
                  failure_ = error.what();
              }
          })
    {
    }
    ~HeldUserRun() { finish(); }

    bool waitHeld() { return entered_.waitFor(30s); }
    // Lets the run go on and waits for its end; the error that ended it, if any.
    std::string finish()
    {
        release_.open();
        if (thread_.joinable())
            thread_.join();
        return failure_;
    }

private:
    test::Gate entered_, release_;
    std::string failure_;
    std::thread thread_;
};

class LibraryJobsTest : public ::testing::Test {
protected:
    explicit LibraryJobsTest(CatalogueOptions options = {}) : library_(std::move(options)), engine_(catalogue()) {}

    Catalogue& catalogue() { return library_.catalogue(); }

    // A registry of the test's own; destroyed before the engine and library.
    LibraryJobs& jobs()
    {
        if (!jobs_)
            jobs_ = std::make_unique<LibraryJobs>(catalogue(), engine_, LibraryJobs::Options{.followInterval = 5ms});
        return *jobs_;
    }

    // The job once it is no longer running.
    LibraryJob finished(const std::string& id)
    {
        LibraryJob job;
        EXPECT_TRUE(eventually([&] {
            job = jobs().get(id);
            return job.state != "running";
        })) << "job " << id << " still running";
        return job;
    }

    test::FootageLibrary library_;
    IndexEngine engine_;
    std::unique_ptr<LibraryJobs> jobs_;
};

TEST_F(LibraryJobsTest, RefreshesCountWhatChangedBetweenThem)
{
    const fs::path clip = test::testPatternClip(1.0, 160, 90, "small.mp4");
    for (const char* name : {"rename.mp4", "change.mp4", "delete.mp4", "keep.mp4"})
        library_.addFile(clip, name);
    library_.connect();

    const LibraryJob first = finished(jobs().refresh().id);
    EXPECT_EQ(first.state, "completed");
    EXPECT_EQ(first.added, 4);
    EXPECT_EQ(first.total, 4);
    EXPECT_EQ(first.progress, 4);
    EXPECT_THAT(first.warnings, IsEmpty());
    EXPECT_THAT(first.frames, IsEmpty());

    // Added before the deletion, so the new file cannot take the deleted one's inode (and
    // with it that clip's identity).
    library_.addFile(clip, "added.mp4");
    fs::rename(library_.folder() / "rename.mp4", library_.folder() / "renamed.mp4");
    appendBytes(library_.folder() / "change.mp4");
    fs::remove(library_.folder() / "delete.mp4");

    const LibraryJob second = finished(jobs().refresh().id);
    EXPECT_NE(second.id, first.id);
    EXPECT_EQ(second.state, "completed");
    EXPECT_EQ(second.added, 1);
    EXPECT_EQ(second.removed, 1);
    EXPECT_EQ(second.changed, 1);
    EXPECT_EQ(second.renamed, 1);
    EXPECT_EQ(second.total, 4);
    EXPECT_EQ(jobs().currentRefresh(), second);

    // A removed clip's file comes back, and a kept file is renamed and changed at once.
    library_.addFile(clip, "delete.mp4");
    fs::rename(library_.folder() / "keep.mp4", library_.folder() / "kept.mp4");
    appendBytes(library_.folder() / "kept.mp4");
    const LibraryJob third = finished(jobs().refresh().id);
    EXPECT_EQ(third.added, 1);
    EXPECT_EQ(third.removed, 0);
    EXPECT_EQ(third.changed, 1);
    EXPECT_EQ(third.renamed, 1);
    EXPECT_EQ(third.total, 5);
    // Finished jobs stay readable.
    EXPECT_EQ(jobs().get(first.id), first);
    EXPECT_EQ(jobs().get(second.id), second);
}

TEST_F(LibraryJobsTest, ARefreshDuringTheUsersRunJoinsAndFollowsIt)
{
    library_.addFile(test::testPatternClip(1.0, 160, 90, "small.mp4"), "one.mp4");
    library_.prepare();
    library_.addFile(test::testPatternClip(1.0, 160, 90, "small.mp4"), "two.mp4");

    HeldUserRun run(engine_);
    ASSERT_TRUE(run.waitHeld());
    const LibraryJob job = jobs().refresh();
    EXPECT_EQ(job.kind, "refresh");
    EXPECT_EQ(job.state, "running");
    EXPECT_EQ(jobs().refresh().id, job.id);
    EXPECT_TRUE(eventually([&] { return jobs().get(job.id).total == 1; })) << "progress was not copied";

    // The user's run has no discovery: the second file stays unknown, and no run of the
    // job's own (which would scan) took place.
    EXPECT_EQ(run.finish(), "");
    const LibraryJob done = finished(job.id);
    EXPECT_EQ(done.state, "completed");
    EXPECT_EQ(done.added, 0);
    EXPECT_EQ(catalogue().snapshot().clips.size(), 1u);

    const LibraryJob next = jobs().refresh();
    EXPECT_NE(next.id, job.id);
    EXPECT_EQ(finished(next.id).added, 1);
}

TEST_F(LibraryJobsTest, RangeJobsCompleteWithStillsOrFailWithTheirMessage)
{
    library_.addFile(test::testPatternClip(2.0), "clip.mp4");
    library_.addFile(test::testPatternClip(2.0), "other.mp4");
    const auto clips = library_.prepare();
    const Clip& clip = clips.at(0);

    const LibraryJob asked = jobs().inspect(clip, {0.5, 1.5});
    EXPECT_EQ(asked.kind, "range");
    EXPECT_EQ(asked.clipID, clip.id);
    EXPECT_EQ(asked.revision, clip.revision);
    EXPECT_EQ(asked.start, 0.5);
    EXPECT_EQ(asked.end, 1.5);
    const LibraryJob done = finished(asked.id);
    EXPECT_EQ(done.state, "completed");
    EXPECT_FALSE(done.message);
    ASSERT_THAT(done.frames, SizeIs(ClipRangeStills::kStillCount));
    EXPECT_EQ(done.progress, 0);
    EXPECT_THAT(done.warnings, IsEmpty());

    struct Case {
        const char* name;
        std::function<LibraryJob()> start;
        std::string message;
    };
    const Clip& other = clips.at(1);
    const Case failures[] = {
        {"empty range", [&] { return jobs().inspect(other, {1.0, 1.0}); },
         LibraryError(LibraryError::Code::invalidRange).what()},
        {"file changed since the scan",
         [&] {
             appendBytes(library_.folder() / other.relativePath);
             return jobs().inspect(other, {0.0, 1.0});
         },
         "source_changed: " + std::string(ContentAccessError(ContentAccessError::Code::sourceChanged).what())},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        const LibraryJob failed = finished(c.start().id);
        EXPECT_EQ(failed.state, "failed");
        EXPECT_EQ(failed.message, c.message);
        EXPECT_THAT(failed.frames, IsEmpty());
    }

    // A clip that changed after its job completed can no longer be read through the job.
    appendBytes(library_.folder() / clip.relativePath);
    library_.prepare();
    EXPECT_THAT([&] { jobs().get(done.id); }, throwsContent(ContentAccessError::Code::sourceChanged));
    EXPECT_THAT([&] { jobs().get("NOT-A-JOB"); }, throwsWork(LibraryWorkError::Code::unknownJob));
    // A stale clip is refused before any job is made.
    EXPECT_THAT([&] { jobs().inspect(clip, {0.0, 1.0}); }, throwsContent(ContentAccessError::Code::sourceChanged));
}

TEST_F(LibraryJobsTest, RangeJobsOfOneClipKeepEachOthersStills)
{
    library_.addFile(test::testPatternClip(2.0), "clip.mp4");
    const Clip clip = library_.prepare().at(0);

    const LibraryJob first = finished(jobs().inspect(clip, {0.0, 1.0}).id);
    const LibraryJob second = finished(jobs().inspect(clip, {1.0, 2.0}).id);
    // The window's own inspection keeps only its newest folder, and spares the jobs' folders.
    engine_.inspectRange(clip, {0.5, 1.5}, {});
    engine_.inspectRange(clip, {0.2, 1.2}, {});
    EXPECT_THAT(library_.rangeFolders(clip.id), SizeIs(3));

    for (const LibraryJob& job : {first, second}) {
        SCOPED_TRACE(job.id);
        ASSERT_EQ(job.state, "completed");
        ASSERT_THAT(job.frames, SizeIs(ClipRangeStills::kStillCount));
        for (const PreviewFrame& frame : job.frames)
            EXPECT_FALSE(catalogue().previewData(frame.path, clip.id, clip.revision).empty()) << frame.path;
        const std::string sheet = fs::path(job.frames[0].path).parent_path().generic_string() + "/contact-sheet.jpg";
        EXPECT_FALSE(catalogue().previewData(sheet, clip.id, clip.revision).empty());
    }
}

TEST_F(LibraryJobsTest, PruningAtThirtyTwoRecordsKeepsOnlyTheLatestRefresh)
{
    library_.addFile(test::testPatternClip(2.0), "clip.mp4");
    const Clip clip = library_.prepare().at(0);
    const LibraryJob refresh = finished(jobs().refresh().id);
    const LibraryJob kept = finished(jobs().inspect(clip, {0.0, 1.0}).id);
    ASSERT_EQ(kept.state, "completed");
    const fs::path keptStill = library_.storage() / kept.frames.at(0).path;

    // Failing range jobs end at once; 32 records are held after the last of them.
    std::vector<std::string> failed;
    for (int i = 0; i < 30; ++i) {
        failed.push_back(jobs().inspect(clip, {1.0, 0.5}).id);
        ASSERT_EQ(finished(failed.back()).state, "failed");
    }
    // The record made with 31 held pruned nothing.
    EXPECT_EQ(jobs().get(failed.front()).state, "failed");
    EXPECT_EQ(jobs().get(kept.id), kept);
    EXPECT_TRUE(fs::exists(keptStill));

    const LibraryJob after = jobs().inspect(clip, {1.0, 0.5});
    for (const std::string& id : failed)
        EXPECT_THAT([&] { jobs().get(id); }, throwsWork(LibraryWorkError::Code::unknownJob));
    EXPECT_THAT([&] { jobs().get(kept.id); }, throwsWork(LibraryWorkError::Code::unknownJob));
    EXPECT_FALSE(fs::exists(keptStill));
    EXPECT_EQ(jobs().get(refresh.id).state, "completed");
    EXPECT_EQ(jobs().get(after.id).id, after.id);
}

// Source reads wait long for a slot here, so a job stays live while a test holds its source.
class LiveJobsTest : public LibraryJobsTest {
protected:
    LiveJobsTest() : LibraryJobsTest(longSlotWait()) {}

    static CatalogueOptions longSlotWait()
    {
        CatalogueOptions options;
        options.sourceIO.slotWait = 30s;
        return options;
    }

    // Holds the only local read slot until released.
    void holdSource()
    {
        holder_ = std::thread([this] {
            catalogue().sourceIO().read(library_.rootID(), false, 30s, held_.blocking(0), {});
        });
        ASSERT_TRUE(held_.waitStarted());
    }

    ~LiveJobsTest() override
    {
        held_.release();
        if (holder_.joinable())
            holder_.join();
    }

    test::HeldCall held_;
    std::thread holder_;
};

TEST_F(LiveJobsTest, AdmissionAndStopOfLiveJobs)
{
    library_.addFile(test::testPatternClip(2.0), "a.mp4");
    library_.addFile(test::testPatternClip(2.0), "b.mp4");
    const auto clips = library_.prepare();
    const LibraryJob completed = finished(jobs().inspect(clips.at(0), {0.0, 1.0}).id);
    ASSERT_EQ(completed.state, "completed");

    HeldUserRun run(engine_);
    ASSERT_TRUE(run.waitHeld());
    holdSource();
    const LibraryJob refresh = jobs().refresh();
    const LibraryJob first = jobs().inspect(clips.at(0), {0.0, 1.0});
    const LibraryJob second = jobs().inspect(clips.at(1), {0.0, 1.0});
    EXPECT_NE(first.id, completed.id);
    EXPECT_NE(first.id, second.id);

    // Three live jobs: a new range is refused, the identical one is returned.
    EXPECT_THAT([&] { jobs().inspect(clips.at(0), {0.0, 1.5}); }, throwsWork(LibraryWorkError::Code::busy));
    EXPECT_EQ(jobs().inspect(clips.at(1), {0.0, 1.0}).id, second.id);

    jobs().stop();
    for (const LibraryJob& job : {refresh, first, second})
        EXPECT_EQ(jobs().get(job.id).state, "cancelled") << job.kind;
    EXPECT_EQ(jobs().get(completed.id), completed);
    // Nothing is live: a refresh makes a new job, and ranges are admitted again.
    const LibraryJob again = jobs().refresh();
    EXPECT_NE(again.id, refresh.id);
    EXPECT_NE(jobs().inspect(clips.at(0), {0.0, 1.5}).id, first.id);

    // The stopped work ends with the cancellation as its message.
    for (const LibraryJob& job : {refresh, first, second}) {
        EXPECT_TRUE(eventually([&] { return jobs().get(job.id).message.has_value(); })) << job.kind;
        EXPECT_EQ(jobs().get(job.id).state, "cancelled");
        EXPECT_EQ(jobs().get(job.id).message, Cancelled().what());
    }
    held_.release();
    EXPECT_EQ(run.finish(), "");
}

TEST_F(LiveJobsTest, DestroyingTheRegistryEndsItsLiveJobs)
{
    library_.addFile(test::testPatternClip(2.0), "a.mp4");
    const Clip clip = library_.prepare().at(0);
    HeldUserRun run(engine_);
    ASSERT_TRUE(run.waitHeld());
    holdSource();
    jobs().refresh();
    jobs().inspect(clip, {0.0, 1.0});

    // Returns only once both job threads have ended; the user's run goes on.
    jobs_.reset();
    EXPECT_TRUE(engine_.currentProgress().has_value());
    EXPECT_THAT(library_.rangeFolders(clip.id), IsEmpty());
    held_.release();
    EXPECT_EQ(run.finish(), "");
}

} // namespace
} // namespace quorv
