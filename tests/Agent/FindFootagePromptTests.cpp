// prompts/list and prompts/get of find_footage: the exact message, and the description
// limit counted in grapheme clusters built from several code points each.
#include "LibraryCalls.h"

#include "QuorvCore/Agent/FindFootagePrompt.h"

#include <gtest/gtest.h>

namespace quorv::test {
namespace {

// Follows the description directly in the message, which is why it begins with a full stop.
const std::string kGuidance =
    ". Check library_stats, then search_library in visual mode. Inspect the strongest results with "
    "get_contact_sheet or get_frame. Return clip IDs, filenames, actual frame timestamps and clickable open "
    "URLs. Explain that matches are based on sampled frames and that similarity scores are not confidence "
    "probabilities.";

// Only the two prompt methods are registered, which is enough to test them through the full
// JSON-RPC response without a catalogue.
MCPHandlers promptHandlers()
{
    MCPHandlers handlers;
    handlers.methods["prompts/list"] = [](const nlohmann::json&, std::stop_token) { return QuorvMCP::listPrompts(); };
    handlers.methods["prompts/get"] = [](const nlohmann::json& params, std::stop_token) {
        return QuorvMCP::getPrompt(params);
    };
    return handlers;
}

std::string repeated(const std::string& cluster, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += cluster;
    return text;
}

TEST(FindFootagePrompt, IsTheOnlyPrompt)
{
    EXPECT_EQ(rpcResponse(promptHandlers(), "prompts/list", nlohmann::json::object())["result"],
              (nlohmann::json{{"prompts",
                               {{{"name", "find_footage"},
                                 {"description", "Find and inspect matching shots from this local library"},
                                 {"arguments",
                                  {{{"name", "description"},
                                    {"description", "The scene or shot you want"},
                                    {"required", true}}}}}}}}));
    // Guards the expected text itself: an accidental edit to the constant above changes its length
    // of 312 bytes.
    EXPECT_EQ(kGuidance.size(), 312u);
}

// All refusals give the same error, whether the name is wrong, the description is missing or it is
// too long. An empty description is accepted.
TEST(FindFootagePrompt, TurnsADescriptionOfUpTo2000ClustersIntoOneUserMessage)
{
    // One cluster of two code points and three bytes; 2000 of them make 6000 bytes and must still
    // pass.
    const std::string accent = "e\xCC\x81";                                    // e + U+0301
    // One cluster of three code points and 11 bytes, held together by the joiner in the middle.
    // 2000 of them make 22,000 bytes, so a limit on bytes or code points would refuse them.
    const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"; // U+1F469 U+200D U+1F4BB
    const struct {
        std::string name;
        nlohmann::json arguments;
        bool accepted;
    } cases[] = {
        {"find_footage", {{"description", ""}}, true},
        {"find_footage", {{"description", "gulls over a harbour at dawn"}}, true},
        {"find_footage", {{"description", repeated(accent, 2000)}}, true},
        {"find_footage", {{"description", repeated(accent, 2001)}}, false},
        {"find_footage", {{"description", repeated(family, 2000)}}, true},
        {"find_footage", {{"description", repeated(family, 2001)}}, false},
        {"find_footage", nlohmann::json::object(), false},
        {"find_footage", nullptr, false},
        {"find-footage", {{"description", "gulls"}}, false},
        {"other", {{"description", "gulls"}}, false},
    };
    for (const auto& c : cases) {
        // Shows the size of the arguments instead of their text, which can run to thousands of
        // bytes.
        SCOPED_TRACE(c.name + " " + std::to_string(c.arguments.dump().size()));
        nlohmann::json params = {{"name", c.name}};
        // A null in the table means the member is left out of the request altogether, unlike the
        // empty object in the row before it.
        if (!c.arguments.is_null())
            params["arguments"] = c.arguments;
        const nlohmann::json response = rpcResponse(promptHandlers(), "prompts/get", params);
        if (!c.accepted) {
            EXPECT_EQ(response["error"],
                      (nlohmann::json{{"code", -32602}, {"message", "Invalid params: Supply a shot description"}}));
            continue;
        }
        const std::string description = c.arguments["description"];
        // The description must come back unchanged between the fixed opening words and the
        // guidance, in a single user message.
        EXPECT_EQ(response["result"],
                  (nlohmann::json{{"description", "Find footage"},
                                  {"messages",
                                   {{{"role", "user"},
                                     {"content",
                                      {{"type", "text"},
                                       {"text", "Find footage matching this description: " + description + kGuidance}}}}}}}));
    }
}

} // namespace
} // namespace quorv::test
