// Strict reading of one JSON text whose top level must be an object or an array, as the
// bridge reads both its input lines and the endpoint's replies.
#pragma once

#include "QuorvCore/Support/JSONNesting.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace quorv {

// The parsed value, or nothing when parseNestingLimitedJSON refuses the text or it is a
// scalar. The value is written back recursively, so the nesting limit guards the stack.
std::optional<nlohmann::json> parseJSONContainer(std::string_view text);

} // namespace quorv
