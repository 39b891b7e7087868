// search_library over a library of 45 real generated clips: paging, the order of its checks
// around the change counter, the blank visual query, and visual search with the tiny CLIP
// model once the stills of three prepared clips are embedded.
#include "AgentServices.h"
#include "TestSupport/GeneratedLibrary.h"
#include "LibraryCalls.h"

#include "TestSupport/Fixtures.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace quorv::test {
namespace {

// Drives the search_library tool through its handler and checks the JSON that comes back. The
// fixture adds one short generated clip under 45 paths, scans them and builds the agent services
// over that catalogue, so scanning has to come first. Nothing is prepared or embedded at that
// point: metadata search works at once, while a visual query is refused until a test prepares
// clips and then embeds their stills, in that order.
class SearchLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path clip = testPatternClip(1.0, 160, 90, "search-pattern.mp4");
        // Two-digit padding makes text order equal number order: unpadded, shot-10 would sort
        // before shot-2 and the expected list below would not match.
        for (int i = 0; i < 45; ++i)
            library_.addFile(clip, fmt::format("Reel/shot-{:02}.mp4", i));
        library_.scan();
        services_ = std::make_unique<AgentServices>(library_.catalogue(), library_.modelFolder());
        handlers_ = services_->handlers;
    }

    nlohmann::json search(const nlohmann::json& arguments) { return callTool(handlers_, "search_library", arguments); }

    // Declared before services_ and so destroyed after it, because the services are built over
    // this library's catalogue.
    GeneratedLibrary library_;
    std::unique_ptr<AgentServices> services_;
    MCPHandlers handlers_;
};

TEST_F(SearchLibraryTest, PagesThroughEveryMatch)
{
    const std::int64_t generation = library_.catalogue().generation();
    // nextOffset is offset plus count while matches remain: 20 + 20 gives 40, but 40 + 5 reaches
    // the total of 45, so the field is absent. An offset at or past the end gives an empty page,
    // not an error.
    const struct {
        std::int64_t offset;
        std::size_t count;
        std::optional<std::int64_t> nextOffset;
    } pages[] = {{0, 20, 20}, {20, 20, 40}, {40, 5, std::nullopt}, {45, 0, std::nullopt}, {1'000, 0, std::nullopt}};
    std::vector<std::string> seen;
    for (const auto& page : pages) {
        SCOPED_TRACE(page.offset);
        const nlohmann::json result =
            search({{"query", "shot"}, {"limit", 20}, {"offset", page.offset}, {"generation", generation}});
        ASSERT_EQ(outcome(result), "ok");
        const nlohmann::json& response = result["structuredContent"];
        EXPECT_EQ(response["mode"], "metadata");
        EXPECT_EQ(response["query"], "shot");
        EXPECT_EQ(response["generation"], generation);
        EXPECT_EQ(response["total"], 45);
        EXPECT_EQ(response["indexedFrames"], 0);
        EXPECT_EQ(response["results"].size(), page.count);
        if (page.nextOffset)
            EXPECT_EQ(response["nextOffset"], *page.nextOffset);
        else
            EXPECT_FALSE(response.contains("nextOffset"));
        for (const nlohmann::json& record : response["results"]) {
            EXPECT_EQ(record["frames"], nlohmann::json::array());
            EXPECT_FALSE(record.contains("metadata"));
            EXPECT_FALSE(record.contains("bestMatch"));
            // Collected across pages, so the final comparison catches a clip that is skipped,
            // repeated or out of order at a page boundary.
            seen.push_back(record["relativePath"]);
        }
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 45; ++i)
        expected.push_back(fmt::format("Reel/shot-{:02}.mp4", i));
    EXPECT_EQ(seen, expected);
}

TEST_F(SearchLibraryTest, ChecksTheGenerationBeforeItsOwnArguments)
{
    const std::int64_t generation = library_.catalogue().generation();
    const std::string limits = "invalid_request: Invalid params: Limit must be 1–100 and offset nonnegative";
    // The first two rows each carry two faults, and the outcome shows which check ran first: a
    // stale generation wins over an offset that is too large and over a visual index that is not
    // ready. Offset 1,000,000 is the last one accepted; 1,000,001 fails with or without a current
    // generation.
    const struct {
        nlohmann::json arguments;
        std::string expected; // outcome prefix
    } cases[] = {
        {{{"generation", generation + 1}, {"offset", 1'000'001}}, "catalogue_changed: "},
        {{{"generation", generation + 1}, {"mode", "visual"}, {"query", "x"}}, "catalogue_changed: "},
        // Beyond the signed 64-bit range: still a generation that differs, still an offset too far.
        {{{"generation", std::uint64_t{1} << 63}}, "catalogue_changed: "},
        {{{"offset", std::uint64_t{1} << 63}}, limits},
        {{{"generation", generation}, {"offset", 1'000'001}}, limits},
        {{{"offset", 1'000'001}}, limits},
        {{{"limit", 100}, {"offset", 1'000'000}}, "ok"},
        {{{"limit", 0}}, "invalid_request: Invalid params: "},
        {{{"offset", -1}}, "invalid_request: Invalid params: "},
        {{{"mode", "visual"}, {"query", "harbour at dawn"}}, "visual_index_not_ready: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.dump());
        EXPECT_TRUE(outcome(search(c.arguments)).starts_with(c.expected)) << outcome(search(c.arguments));
    }

    // A blank visual query is a metadata search that still echoes its mode.
    const nlohmann::json blank = search({{"mode", "visual"}, {"query", " \n\t"}, {"limit", 5}})["structuredContent"];
    EXPECT_EQ(blank["mode"], "visual");
    EXPECT_EQ(blank["query"], " \n\t");
    // All 45 clips match although no still is embedded yet, so the blank query cannot have gone
    // through the visual index.
    EXPECT_EQ(blank["total"], 45);
    EXPECT_EQ(blank["results"].size(), 5u);
    EXPECT_EQ(blank["nextOffset"], 5);
}

TEST_F(SearchLibraryTest, VisualSearchRanksPreparedClipsByTheirBestStill)
{
    library_.prepare(3);
    services_->retrieval.prepareVisual([](const VisualProgress&) {});
    // Read after preparing and embedding, so the comparison holds even if those steps move the
    // counter.
    const std::int64_t generation = library_.catalogue().generation();

    const nlohmann::json result = search({{"mode", "visual"}, {"query", "a test pattern"}, {"limit", 2}});
    ASSERT_EQ(outcome(result), "ok");
    const nlohmann::json& response = result["structuredContent"];
    EXPECT_EQ(response["mode"], "visual");
    EXPECT_EQ(response["generation"], generation);
    // Only the three prepared clips can match, not all 45. With a limit of 2, one remains for
    // offset 2; the 36 indexed stills are 12 for each prepared clip.
    EXPECT_EQ(response["total"], 3);
    EXPECT_EQ(response["nextOffset"], 2);
    EXPECT_EQ(response["indexedFrames"], 36);
    ASSERT_EQ(response["results"].size(), 2u);
    for (const nlohmann::json& record : response["results"]) {
        ASSERT_TRUE(record.contains("bestMatch"));
        ASSERT_TRUE(record.contains("similarity"));
        const std::string still = record["bestMatch"]["uri"];
        EXPECT_TRUE(still.starts_with("quorv://clip/" + record["id"].get<std::string>() + "/frame/"));
        // Written back through the JSON library so that the digits match the link's: 0.5 gives
        // "0.5", where std::to_string would give "0.500000".
        const double seconds = record["bestMatch"]["seconds"];
        EXPECT_EQ(record["openURL"], "quorvane://clip/" + record["id"].get<std::string>() + "?t=" + nlohmann::json(seconds).dump());
    }
    // Equal scores are allowed, since the clips all come from the same footage.
    EXPECT_GE(response["results"][0]["similarity"].get<double>(), response["results"][1]["similarity"].get<double>());

    // The filters narrow the visual total; the indexed stills stay those of the whole library.
    const nlohmann::json filtered = search({{"mode", "visual"}, {"query", "a test pattern"},
                                            {"filters", {{"status", "pending"}}}})["structuredContent"];
    EXPECT_EQ(filtered["total"], 0);
    EXPECT_EQ(filtered["indexedFrames"], 36);
}

} // namespace
} // namespace quorv::test
