// The one prompt, find_footage: a shot description (at most 2,000 grapheme clusters, empty
// allowed) becomes a user message that steers an assistant through the tools.
#pragma once

#include <nlohmann/json.hpp>

namespace quorv::QuorvMCP {

// {"prompts": [find_footage]}.
nlohmann::json listPrompts();

// The prompt for {"name", "arguments": {"description"}}; MCPError invalidParams "Supply a
// shot description" for another name, a missing description or a longer one.
nlohmann::json getPrompt(const nlohmann::json& params);

} // namespace quorv::QuorvMCP
