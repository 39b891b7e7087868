/*
 * Compares the tool list built in code with a stored JSON copy, once directly and once as the
 * answer to a tools/list request. Both tests then walk the schemas for number types, because
 * equality alone would accept 1.0 for 1.
 */
#include "QuorvCore/Agent/QuorvMCP.h"
#include "QuorvCore/Agent/ToolCatalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace quorv {
namespace {

// A missing or malformed file makes the parse throw, so the test fails instead of comparing with
// an empty list.
nlohmann::json golden()
{
    std::ifstream file(std::string(QUORV_AGENT_TEST_DIR) + "/golden/tools-list.json");
    return nlohmann::json::parse(file);
}

// Every bound and length limit must arrive as an integer, which nlohmann's == cannot tell.
void expectIntegerBounds(const nlohmann::json& schema, const std::string& path)
{
    static const std::set<std::string> kBounds = {"minimum", "maximum", "exclusiveMinimum", "maxLength", "minItems",
                                                  "maxItems"};
    if (schema.is_object()) {
        for (const auto& [key, value] : schema.items()) {
            if (kBounds.contains(key)) {
                EXPECT_TRUE(value.is_number_integer()) << path << "." << key;
            }
            // Descends into bounds too, and the growing path, such as tools[0].name, tells a
            // failure where it is. Scalars end the recursion.
            expectIntegerBounds(value, path + "." + key);
        }
    } else if (schema.is_array()) {
        for (std::size_t i = 0; i < schema.size(); ++i)
            expectIntegerBounds(schema[i], path + "[" + std::to_string(i) + "]");
    }
}

TEST(ToolCatalogue, EqualsTheHandWrittenCatalogue)
{
    const nlohmann::json tools = QuorvMCP::tools();
    const nlohmann::json expected = golden();
    // Must stop the test on a mismatch, as the loop indexes both lists by the same position.
    ASSERT_EQ(tools.size(), expected.size());
    for (std::size_t i = 0; i < tools.size(); ++i) {
        SCOPED_TRACE(expected[i]["name"].get<std::string>());
        EXPECT_EQ(tools[i], expected[i]);
    }
    expectIntegerBounds(tools, "tools");
}

TEST(ToolCatalogue, IsWhatToolsListReturns)
{
    // Left empty: listing the tools must work with no handler registered.
    MCPHandlers handlers;
    MCPHTTPRequest request{"POST",
                           {{"content-type", "application/json"}, {"accept", "application/json"}},
                           R"({"jsonrpc":"2.0","id":7,"method":"tools/list"})",
                           "/mcp"};
    const MCPHTTPReply reply = QuorvMCP::process(request, handlers, {});
    ASSERT_EQ(reply.status, 200);
    const auto response = nlohmann::json::parse(reply.body);
    EXPECT_EQ(response["id"], 7);
    EXPECT_EQ(response["result"]["tools"], golden());
    EXPECT_FALSE(response["result"].contains("nextCursor"));
    expectIntegerBounds(response["result"]["tools"], "tools");
}

} // namespace
} // namespace quorv
