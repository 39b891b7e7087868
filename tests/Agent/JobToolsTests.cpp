// The job tools and job-still resources over a library of one real generated clip: range
// jobs checked, run and polled to their stills and contact sheet; refresh jobs; the job
// addresses and their refusals.
#include "AgentServices.h"
#include "TestSupport/GeneratedLibrary.h"
#include "LibraryCalls.h"

#include "QuorvCore/Support/LibraryWorkError.h"
#include "TestSupport/Fixtures.h"

#include <gtest/gtest.h>

namespace quorv::test {
namespace {

// Calls the handlers without a socket. Each test has its own library, so one of them can delete
// the source file without disturbing the others.
class JobToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the scan finds the file, and only then can its clip be prepared and
        // its id looked up.
        library_.addFile(testPatternClip(2.0, 320, 180, "pattern.mp4"), "harbour.mp4");
        library_.scan();
        library_.prepare();
        services_ = std::make_unique<AgentServices>(library_.catalogue(), library_.modelFolder());
        clipID_ = library_.clipID("harbour.mp4");
        // The catalogue's duration is used instead of the nominal 2.0, because the range tests
        // need the exact end of the clip and an encoded file can differ slightly.
        duration_ = library_.catalogue().requireClip(clipID_).duration;
    }

    nlohmann::json call(const std::string& tool, const nlohmann::json& arguments = nlohmann::json::object())
    {
        return callTool(services_->handlers, tool, arguments);
    }

    // Wraps call() as the ToolCall that finishedJob polls through.
    nlohmann::json finished(const std::string& jobID)
    {
        return finishedJob([this](const std::string& tool, const nlohmann::json& arguments) {
            return call(tool, arguments);
        }, jobID);
    }

    // Refused resource reads are JSON-RPC errors with a numeric code, unlike tool errors, which
    // arrive inside a result. The text joins both parts, as in "-32602 Invalid params: Unknown
    // range frame".
    std::string readOutcome(const std::string& uri)
    {
        const nlohmann::json response = rpcResponse(services_->handlers, "resources/read", {{"uri", uri}});
        if (!response.contains("error"))
            return "ok";
        return std::to_string(response["error"]["code"].get<int>()) + " "
               + response["error"]["message"].get<std::string>();
    }

    GeneratedLibrary library_;
    std::unique_ptr<AgentServices> services_;
    std::string clipID_;
    double duration_ = 0;
};

TEST_F(JobToolsTest, InspectClipRangeChecksTheRangeAgainstTheClip)
{
    const std::string invalid = "invalid_request: Invalid params: Choose a valid start/end range";
    // An empty and a reversed range are refused as bad parameters, while an end 0.01 s past the
    // clip gets a message about the clip. The last case ends exactly at duration_, which shows
    // that the end itself is allowed.
    const struct {
        nlohmann::json arguments;
        std::string expected; // outcome prefix
    } cases[] = {
        {{{"clip_id", clipID_}, {"start", 1}, {"end", 1}}, invalid},
        {{{"clip_id", clipID_}, {"start", 1.5}, {"end", 0.5}}, invalid},
        {{{"clip_id", clipID_}, {"start", 0}, {"end", duration_ + 0.01}},
         "invalid_request: Choose a playable portion within this clip."},
        {{{"clip_id", "NOPE"}, {"start", 0}, {"end", 1}}, "unknown_clip: "},
        {{{"clip_id", clipID_}, {"start", 0.5}, {"end", duration_}}, "ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.dump());
        EXPECT_TRUE(outcome(call("inspect_clip_range", c.arguments)).starts_with(c.expected))
            << outcome(call("inspect_clip_range", c.arguments));
    }
}

TEST_F(JobToolsTest, ARangeJobCompletesWithJobStillsAndItsContactSheet)
{
    const nlohmann::json started = call("inspect_clip_range", {{"clip_id", clipID_}, {"start", 0.25}, {"end", 1.75}});
    ASSERT_EQ(outcome(started), "ok");
    const std::string jobID = started["structuredContent"]["id"];
    EXPECT_EQ(started["structuredContent"]["kind"], "range");
    EXPECT_EQ(started["structuredContent"]["start"], 0.25);
    EXPECT_FALSE(started["structuredContent"].contains("clipID"));

    const nlohmann::json result = finished(jobID);
    ASSERT_EQ(outcome(result), "ok");
    const nlohmann::json& job = result["structuredContent"];
    // finishedJob also returns when its minute is up, so the state has to be asserted before the
    // frames are read.
    ASSERT_EQ(job["state"], "completed") << job.dump();
    ASSERT_EQ(job["frames"].size(), 24u);
    // The address is built from the job's id and the frame's id, and must match what the resource
    // reader accepts below.
    for (const nlohmann::json& frame : job["frames"])
        EXPECT_EQ(frame["uri"], "quorv://job/" + jobID + "/frame/" + frame["id"].get<std::string>());
    ASSERT_EQ(result["content"].size(), 2u);
    const std::string sheet = base64Decoded(result["content"][1]["data"]);
    // A JPEG starts with FF D8 and ends with FF D9; checking both ends catches a cut-off image.
    EXPECT_TRUE(sheet.starts_with("\xFF\xD8") && sheet.ends_with("\xFF\xD9"));

    // The address is taken from the job record as an agent would do, rather than put together
    // here.
    const std::string still = job["frames"][3]["uri"];
    const nlohmann::json read = rpcResponse(services_->handlers, "resources/read", {{"uri", still}});
    ASSERT_FALSE(read.contains("error")) << read.dump();
    EXPECT_EQ(read["result"]["contents"][0]["mimeType"], "image/jpeg");
    EXPECT_TRUE(base64Decoded(read["result"]["contents"][0]["blob"]).starts_with("\xFF\xD8"));

    // Taken from the error class itself, so the test follows its wording.
    const std::string unknownJob = LibraryWorkError(LibraryWorkError::Code::unknownJob).what();
    // The third case uses a real frame id under the wrong word, so only the shape of the address
    // can be at fault. Bad addresses within a known job give -32602; an unknown job gives -32603.
    const struct {
        std::string uri;
        std::string expected;
    } refusals[] = {
        {"quorv://job/" + jobID + "/frame/NOPE", "-32602 Invalid params: Unknown range frame"},
        {"quorv://job/" + jobID + "/frame", "-32602 Invalid params: Unknown job resource"},
        {"quorv://job/" + jobID + "/still/" + job["frames"][0]["id"].get<std::string>(),
         "-32602 Invalid params: Unknown job resource"},
        {"quorv://job/NOPE/frame/X", "-32603 Internal error: " + unknownJob},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.uri);
        EXPECT_EQ(readOutcome(refusal.uri), refusal.expected);
    }
    // The same unknown job asked for through a tool comes back as an error result with a code of
    // its own.
    EXPECT_TRUE(outcome(call("get_library_job", {{"job_id", "NOPE"}})).starts_with("unknown_job: "));
}

TEST_F(JobToolsTest, FailedRangeJobsAndRefreshJobsCarryNoImage)
{
    // The clip stays in the catalogue until the next refresh, so the range job is still accepted
    // and fails only when it runs.
    std::filesystem::remove(library_.footage() / "harbour.mp4");
    const std::string rangeID =
        call("inspect_clip_range", {{"clip_id", clipID_}, {"start", 0}, {"end", 1}})["structuredContent"]["id"];
    const nlohmann::json failed = finished(rangeID);
    EXPECT_EQ(failed["structuredContent"]["state"], "failed") << failed.dump();
    EXPECT_TRUE(failed["structuredContent"].contains("message"));
    // A single content item means that no image is attached; a completed range job has two.
    EXPECT_EQ(failed["content"].size(), 1u);

    const nlohmann::json refresh = call("refresh_library");
    ASSERT_EQ(outcome(refresh), "ok");
    const std::string refreshID = refresh["structuredContent"]["id"];
    EXPECT_EQ(refresh["structuredContent"]["kind"], "refresh");
    const nlohmann::json done = finished(refreshID);
    EXPECT_EQ(done["structuredContent"]["state"], "completed") << done.dump();
    // The refresh finds the file deleted at the top of this test, so this count depends on that
    // step.
    EXPECT_EQ(done["structuredContent"]["removed"], 1);
    EXPECT_EQ(done["content"].size(), 1u);
    // The refresh job does exist, so the refusal is about the frame and not about an unknown job.
    EXPECT_EQ(readOutcome("quorv://job/" + refreshID + "/frame/X"), "-32602 Invalid params: Unknown range frame");
}

} // namespace
} // namespace quorv::test
