// File and folder names on Linux are bytes. A root, a folder and clips named in Latin-1 are
// scanned and prepared from their real bytes, and reach agents as text with U+FFFD where a
// byte is not UTF-8: the search page, the library statistics and the refresh job whose
// warning names such a file all encode; reading the clips' files by id still works.
#include "AgentServices.h"
#include "LibraryCalls.h"

#include "QuorvCore/Indexing/ScanReads.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/GeneratedLibrary.h"

#include <gtest/gtest.h>

namespace quorv::test {
namespace {

const std::string kRoot = "R\xE9gie";            // "Régie" in Latin-1
const std::string kFolder = "Jour \xE0 Caf\xE9"; // "Jour à Café"
const std::string kClip = kFolder + "/cr\xE8me.mp4";
const std::string kUnreadable = kFolder + "/br\xFBl\xE9.mp4";

const std::string kReplacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

// The scan reads of the file system, except that the unreadable clip cannot be examined.
ScanReads failingOnTheUnreadableClip()
{
    ScanReads reads = ScanReads::fileSystem();
    reads.inspect = [inspect = reads.inspect](const std::filesystem::path& entry) {
        if (entry.filename() == std::filesystem::path(kUnreadable).filename())
            throw std::filesystem::filesystem_error("Cannot read the entry's attributes", entry,
                                                    std::make_error_code(std::errc::permission_denied));
        return inspect(entry);
    };
    return reads;
}

class UndecodableNamesTest : public ::testing::Test {
protected:
    UndecodableNamesTest() : library_(kRoot) {}

    void SetUp() override
    {
        library_.addFile(testPatternClip(2.0, 320, 180, "pattern.mp4"), kClip);
        library_.addFile(testPatternClip(2.0, 320, 180, "pattern.mp4"), kUnreadable);
        library_.scan();
        library_.prepare();
        IndexEngine::Options options;
        options.reads = failingOnTheUnreadableClip();
        services_ = std::make_unique<AgentServices>(library_.catalogue(), library_.modelFolder(), options);
        clipID_ = library_.clipID(kClip);
    }

    // The tool's result as a client receives it: the whole JSON-RPC response is written out
    // (which fails on invalid UTF-8) and read back.
    nlohmann::json call(const std::string& tool, const nlohmann::json& arguments = nlohmann::json::object())
    {
        const nlohmann::json response =
            rpcResponse(services_->handlers, "tools/call", {{"name", tool}, {"arguments", arguments}});
        std::string wire;
        EXPECT_NO_THROW(wire = response.dump());
        const nlohmann::json received = nlohmann::json::parse(wire, nullptr, false);
        EXPECT_FALSE(received.is_discarded());
        const nlohmann::json result = received.value("result", nlohmann::json::object());
        // The text content carries the same record as the structured content.
        if (outcome(result) == "ok") {
            EXPECT_EQ(nlohmann::json::parse(result["content"][0]["text"].get<std::string>()),
                      result["structuredContent"]);
        }
        return result;
    }

    nlohmann::json finished(const std::string& jobID)
    {
        return finishedJob([this](const std::string& tool, const nlohmann::json& arguments) {
            return call(tool, arguments);
        }, jobID);
    }

    GeneratedLibrary library_;
    std::unique_ptr<AgentServices> services_;
    std::string clipID_;
};

TEST_F(UndecodableNamesTest, SearchPagesListTheClipsWithReplacementCharacters)
{
    const nlohmann::json result = call("search_library", {{"query", "jour"}});
    ASSERT_EQ(outcome(result), "ok");
    const nlohmann::json& page = result["structuredContent"];
    EXPECT_EQ(page["total"], 2);
    std::vector<std::string> paths;
    for (const nlohmann::json& record : page["results"])
        paths.push_back(record["relativePath"]);
    const std::string folder = "Jour " + kReplacement + " Caf" + kReplacement;
    EXPECT_EQ(paths, (std::vector<std::string>{folder + "/br" + kReplacement + "l" + kReplacement + ".mp4",
                                               folder + "/cr" + kReplacement + "me.mp4"}));
    EXPECT_EQ(page["results"][1]["name"], "cr" + kReplacement + "me");

    // The bytes that are not UTF-8 are found by the replacement character an agent reads.
    const nlohmann::json again = call("search_library", {{"query", "cr" + kReplacement + "me"}});
    ASSERT_EQ(outcome(again), "ok");
    ASSERT_EQ(again["structuredContent"]["total"], 1);
    EXPECT_EQ(again["structuredContent"]["results"][0]["id"], clipID_);
}

TEST_F(UndecodableNamesTest, LibraryStatisticsCountTheRootAndItsClips)
{
    const nlohmann::json result = call("library_stats");
    ASSERT_EQ(outcome(result), "ok");
    const nlohmann::json& stats = result["structuredContent"];
    ASSERT_EQ(stats["roots"].size(), 1u);
    EXPECT_EQ(stats["roots"][0]["name"], "R" + kReplacement + "gie");
    EXPECT_TRUE(stats["roots"][0]["path"].get<std::string>().ends_with("/R" + kReplacement + "gie"));
    EXPECT_EQ(stats["clips"], 2);
    EXPECT_EQ(stats["ready"], 2);
}

TEST_F(UndecodableNamesTest, TheRefreshJobThatCouldNotReadAClipReadsBack)
{
    const nlohmann::json refresh = call("refresh_library");
    ASSERT_EQ(outcome(refresh), "ok");
    const nlohmann::json done = finished(refresh["structuredContent"]["id"]);
    ASSERT_EQ(outcome(done), "ok");
    const nlohmann::json& job = done["structuredContent"];
    EXPECT_EQ(job["state"], "completed");
    ASSERT_EQ(job["warnings"].size(), 1u) << job.dump();
    const std::string warning = job["warnings"][0];
    EXPECT_TRUE(warning.starts_with("Could not inspect br" + kReplacement + "l" + kReplacement + ".mp4: "))
        << warning;
    EXPECT_EQ(job["removed"], 0);
}

TEST_F(UndecodableNamesTest, PreviewsStillReadTheClipsOwnFile)
{
    const nlohmann::json sheet = call("get_contact_sheet", {{"clip_id", clipID_}});
    ASSERT_EQ(outcome(sheet), "ok");
    EXPECT_EQ(sheet["structuredContent"]["frames"].size(), 12u);

    // A range job decodes new stills from the source file, found through its raw bytes.
    const nlohmann::json started = call("inspect_clip_range", {{"clip_id", clipID_}, {"start", 0.5}, {"end", 1.0}});
    ASSERT_EQ(outcome(started), "ok");
    const nlohmann::json done = finished(started["structuredContent"]["id"]);
    ASSERT_EQ(outcome(done), "ok");
    EXPECT_EQ(done["structuredContent"]["state"], "completed") << done.dump();
    EXPECT_FALSE(done["structuredContent"]["frames"].empty());
}

} // namespace
} // namespace quorv::test
