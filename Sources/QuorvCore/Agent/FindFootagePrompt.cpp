/*
 * Advertises one prompt and expands it into a user message. The listing is fixed data, while
 * getPrompt pulls the description out of unchecked JSON, limits its length and places it between a
 * fixed opening and the guidance text. Every malformed request ends in the same error, because the
 * lookup reports each failure as null.
 */
#include "QuorvCore/Agent/FindFootagePrompt.h"

#include "QuorvCore/Agent/MCPError.h"
#include "QuorvCore/Support/Unicode.h"

#include <string>

namespace quorv::QuorvMCP {

namespace {

constexpr std::size_t kMaxDescriptionLength = 2000;

// Begins with a full stop because it is appended straight after the user's description.
constexpr const char* kGuidance =
    ". Check library_stats, then search_library in visual mode. Inspect the strongest results with "
    "get_contact_sheet or get_frame. Return clip IDs, filenames, actual frame timestamps and clickable open "
    "URLs. Explain that matches are based on sampled frames and that similarity scores are not confidence "
    "probabilities.";

// Returns a pointer into params, valid only while params lives. The object test comes first since
// value() throws on other JSON types; a name that is not a string merely compares unequal.
const nlohmann::json* description(const nlohmann::json& params)
{
    if (!params.is_object() || params.value("name", nlohmann::json()) != "find_footage")
        return nullptr;
    const auto arguments = params.find("arguments");
    if (arguments == params.end() || !arguments->is_object())
        return nullptr;
    const auto text = arguments->find("description");
    if (text == arguments->end() || !text->is_string())
        return nullptr;
    return &*text;
}

} // namespace

nlohmann::json listPrompts()
{
    return {{"prompts",
             nlohmann::json::array({{
                 {"name", "find_footage"},
                 {"description", "Find and inspect matching shots from this local library"},
                 {"arguments",
                  nlohmann::json::array(
                      {{{"name", "description"}, {"description", "The scene or shot you want"}, {"required", true}}})},
             }})}};
}

nlohmann::json getPrompt(const nlohmann::json& params)
{
    const nlohmann::json* text = description(params);
    // The null test must come first, as the length check dereferences text. Exactly 2000 clusters
    // pass and 2001 are refused.
    if (!text || graphemeCount(text->get_ref<const std::string&>()) > kMaxDescriptionLength)
        throw MCPError(MCPError::Kind::invalidParams, "Supply a shot description");
    const std::string message = "Find footage matching this description: " + text->get<std::string>() + kGuidance;
    return {
        {"description", "Find footage"},
        {"messages",
         nlohmann::json::array({{{"role", "user"}, {"content", {{"type", "text"}, {"text", message}}}}})},
    };
}

} // namespace quorv::QuorvMCP
