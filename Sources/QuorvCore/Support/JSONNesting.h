// Reading JSON that comes from outside with a bound on its nesting. nlohmann's copy
// constructor and writer recurse once per level, so a value nested a hundred thousand levels
// deep (a few hundred kilobytes of text) overflows a thread's stack as soon as it is copied
// or written back. Such text is refused while it is parsed, before any copy exists.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace quorv {

// Containers nested deeper than this are refused; the outermost container is level 1.
inline constexpr int kMaxJSONNesting = 512;

// The parsed value, or nothing when the text is not valid UTF-8 JSON, has anything but
// whitespace after the value, holds a number beyond the range of a double, or nests
// containers deeper than kMaxJSONNesting.
std::optional<nlohmann::json> parseNestingLimitedJSON(std::string_view text);

} // namespace quorv
