// resources/list and resources/read over a seeded catalogue: the statistics address, the
// clip addresses and every refusal with its JSON-RPC error.
#include "AgentLibraryFixture.h"

#include <gtest/gtest.h>

namespace quorv::test {
namespace {

class AgentResourcesTest : public AgentLibraryTest {
protected:
    // A has two stills and a contact sheet, B a still but no sheet file written here, and EMPTY no
    // still at all; the refusals further down depend on these differences. The base set-up comes
    // first because it builds the handlers and the catalogue that the clips go into.
    void SetUp() override
    {
        AgentLibraryTest::SetUp();
        addClip("A", 10);
        addStill("A", 0, 1);
        addStill("A", 1, 5);
        writeStorageFile("previews/A/contact-sheet.jpg", "sheet of A");
        addClip("B", 10);
        addStill("B", 0, 1);
        addClip("EMPTY", 10);
    }

    nlohmann::json read(const std::string& uri)
    {
        return rpcResponse(handlers_, "resources/read", {{"uri", uri}});
    }

    // "<code> <message>" of the JSON-RPC error, or "ok".
    std::string readOutcome(const std::string& uri)
    {
        const nlohmann::json response = read(uri);
        if (!response.contains("error"))
            return "ok";
        return std::to_string(response["error"]["code"].get<int>()) + " "
               + response["error"]["message"].get<std::string>();
    }
};

TEST_F(AgentResourcesTest, ListsOnlyTheStatistics)
{
    const nlohmann::json response = rpcResponse(handlers_, "resources/list", nlohmann::json::object());
    // The whole result is compared, so one more resource or key would fail here. The extra braces
    // make resources an array holding one object.
    EXPECT_EQ(response["result"], (nlohmann::json{{"resources",
                                                   {{{"name", "Library statistics"},
                                                     {"uri", "quorv://library/stats"},
                                                     {"description", "Connected folders and preparation coverage"},
                                                     {"mimeType", "application/json"}}}}}));
    // In JSON-RPC -32601 means method not found: address templates are not offered.
    EXPECT_EQ(rpcResponse(handlers_, "resources/templates/list", nlohmann::json::object())["error"]["code"], -32601);
}

TEST_F(AgentResourcesTest, ReadsStatisticsMetadataSheetsAndStills)
{
    const nlohmann::json stats = read("quorv://library/stats")["result"]["contents"];
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0]["mimeType"], "application/json");
    // The text is itself JSON, so it is parsed before it is compared with what the library_stats
    // tool returns.
    EXPECT_EQ(nlohmann::json::parse(stats[0]["text"].get<std::string>()),
              call("library_stats")["structuredContent"]);

    // Four spellings of one address: an empty path segment, the query and the fragment are ignored
    // and %41 is decoded to A, yet the reply repeats the uri as it was asked for.
    for (const std::string uri : {"quorv://clip/A/metadata", "quorv://clip/A//metadata",
                                  "quorv://clip/A/metadata?pick=1#top", "quorv://clip/%41/metadata"}) {
        SCOPED_TRACE(uri);
        const nlohmann::json contents = read(uri)["result"]["contents"];
        ASSERT_EQ(contents.size(), 1u);
        EXPECT_EQ(contents[0]["uri"], uri);
        EXPECT_EQ(contents[0]["mimeType"], "application/json");
        EXPECT_FALSE(contents[0].contains("blob"));
        const nlohmann::json record = nlohmann::json::parse(contents[0]["text"].get<std::string>());
        EXPECT_EQ(record["id"], "A");
        EXPECT_EQ(record["frames"].size(), 2u);
    }

    const struct {
        std::string uri;
        std::string bytes;
    } images[] = {
        {"quorv://clip/A/contact-sheet", "sheet of A"},
        {"quorv://clip/A/frame/A-F1", "still A-F1"},
        {"quorv://clip/A/frame/A-F1?x#y", "still A-F1"},
    };
    for (const auto& image : images) {
        SCOPED_TRACE(image.uri);
        const nlohmann::json contents = read(image.uri)["result"]["contents"];
        ASSERT_EQ(contents.size(), 1u);
        EXPECT_EQ(contents[0]["uri"], image.uri);
        EXPECT_EQ(contents[0]["mimeType"], "image/jpeg");
        EXPECT_FALSE(contents[0].contains("text"));
        // Images come as base64 in blob; decoded, they must equal the stored file, whose text
        // shows that the right still was picked.
        EXPECT_EQ(base64Decoded(contents[0]["blob"]), image.bytes);
    }
}

// The cases also fix the order of the checks. An unknown clip is reported before the rest of the
// address is looked at, as NOPE/anything/else shows, and a still must belong to the clip in the
// address: B-F0 exists, but not under A.
TEST_F(AgentResourcesTest, RefusesAddressesWithTheirErrors)
{
    // An address that names a clip the catalogue does not know gives -32600, while an address of
    // the wrong form gives -32602.
    const std::string unknownClip = "-32600 Invalid Request: unknown_clip: ";
    const struct {
        std::string uri;
        std::string expected; // prefix of "<code> <message>"
    } cases[] = {
        {"quorv://library/stats/", "-32602 Invalid params: Unknown resource"},
        {"quorv://library/other", "-32602 Invalid params: Unknown resource"},
        {"QUORV://clip/A/metadata", "-32602 Invalid params: Unknown resource"},
        {"https://clip/A/metadata", "-32602 Invalid params: Unknown resource"},
        {"quorv://clip/A%zz/metadata", "-32602 Invalid params: Unknown resource"},
        {"not a url", "-32602 Invalid params: Unknown resource"},
        {"quorv://clip/A", "-32602 Invalid params: Unknown clip"},
        {"quorv://clip/", "-32602 Invalid params: Unknown clip"},
        {"quorv://clip/NOPE/metadata", unknownClip},
        {"quorv://clip/NOPE/anything/else", unknownClip},
        {"quorv://clip/A/metadata/more", "-32602 Invalid params: Unknown preview resource"},
        {"quorv://clip/A/frames", "-32602 Invalid params: Unknown preview resource"},
        {"quorv://clip/A/frame/B-F0", "-32602 Invalid params: Unknown preview resource"},
        {"quorv://clip/A/frame", "-32602 Invalid params: Unknown preview resource"},
        {"quorv://clip/EMPTY/contact-sheet", "-32602 Invalid params: Unknown preview resource"},
        {"quorv://clip/B/contact-sheet", "-32603 Internal error: "},
    };
    // Only the start is compared: the unknown-clip and internal errors go on with a text that
    // these cases leave open.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_TRUE(readOutcome(c.uri).starts_with(c.expected)) << readOutcome(c.uri);
    }

    // Removed only after the loop, whose last case still needs B. A removed clip answers
    // source_removed and not unknown_clip, so a caller can tell the two apart.
    removeClip("B");
    EXPECT_TRUE(readOutcome("quorv://clip/B/metadata").starts_with("-32600 Invalid Request: source_removed: "));
    // A missing uri counts as invalid parameters, the same code as a malformed one.
    EXPECT_EQ(rpcResponse(handlers_, "resources/read", nlohmann::json::object())["error"]["code"], -32602);
}

} // namespace
} // namespace quorv::test
