// Strict reading of one JSON text whose top level must be an object or an array, as the
// bridge reads both its input lines and the endpoint's replies.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace quorv {

// Deeper nesting is refused: the value is written back recursively, and a reply or an id
// nested a million levels deep would otherwise exhaust the stack.
inline constexpr int kMaxJSONNesting = 512;

// The parsed value, or nothing when the text is not valid UTF-8 JSON, has anything but
// whitespace after the value, holds a number beyond the range of a double, is nested deeper
// than kMaxJSONNesting, or is a scalar.
std::optional<nlohmann::json> parseJSONContainer(std::string_view text);

} // namespace quorv
