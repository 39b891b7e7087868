// The retrieval service's job registry runs on the engine it is given, so an agent refresh
// and the window's runs share one engine; without an engine the service makes its own. A real
// source folder holding an ffmpeg clip is scanned and prepared.
#include "QuorvCore/Search/RetrievalService.h"

#include "PreparedLibrary.h"
#include "QuorvCore/Indexing/IndexEngine.h"
#include "QuorvCore/Support/LibraryWorkError.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/HeldCall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quorv {
namespace {

using namespace std::chrono_literals;

class RetrievalJobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path footage = library_.modelFolder().parent_path() / "Footage";
        std::filesystem::create_directories(footage);
        std::filesystem::copy_file(test::testPatternClip(1.0, 160, 90, "jobs-pattern.mp4"), footage / "walk.mp4");
        library_.catalogue().addRoot(footage);
    }

    // The job once it is no longer running (bounded wait).
    static LibraryJob finished(LibraryJobs& jobs, const std::string& id)
    {
        const auto limit = std::chrono::steady_clock::now() + 60s;
        LibraryJob job = jobs.get(id);
        while (job.state == "running" && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(20ms);
            job = jobs.get(id);
        }
        return job;
    }

    test::PreparedLibrary library_;
};

TEST_F(RetrievalJobs, WithoutAnEngineTheServiceRunsRefreshesOnItsOwn)
{
    RetrievalService service(library_.catalogue(), library_.options());
    const LibraryJob job = finished(service.jobs(), service.jobs().refresh().id);
    EXPECT_EQ(job.state, "completed") << job.message.value_or("");
    EXPECT_EQ(job.added, 1);
    EXPECT_EQ(library_.catalogue().snapshot().ready(), 1);
}

TEST_F(RetrievalJobs, AgentRefreshesRunOnTheGivenEngine)
{
    test::Gate claimed, release;
    IndexEngine::Options options;
    options.claimReported = [&](const Clip&) {
        claimed.open();
        release.waitFor();
    };
    IndexEngine engine(library_.catalogue(), options);
    RetrievalService service(library_.catalogue(), engine, library_.options());

    const LibraryJob job = service.jobs().refresh();
    ASSERT_TRUE(claimed.waitFor());
    // The window's run is refused while the agent's refresh holds the shared engine.
    EXPECT_TRUE(engine.currentProgress());
    try {
        engine.run(false, [](const LibrarySnapshot&, const IndexProgress&) {});
        ADD_FAILURE() << "a second run started";
    } catch (const LibraryWorkError& error) {
        EXPECT_EQ(error.code(), LibraryWorkError::Code::busy);
    }
    release.open();
    const LibraryJob done = finished(service.jobs(), job.id);
    EXPECT_EQ(done.state, "completed") << done.message.value_or("");
    EXPECT_EQ(done.added, 1);
}

} // namespace
} // namespace quorv
