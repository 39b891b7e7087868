// File and folder names on Linux are bytes, not text. The catalogue keeps those bytes to
// open the files; where such names become text for agents, this is the one conversion.
#pragma once

#include <nlohmann/json.hpp>

namespace quorv {

// The value with every string and member name made valid UTF-8 as makeValidUTF8 does it
// (invalid sequences become U+FFFD); a value that is valid throughout comes back unchanged.
nlohmann::json withValidUTF8(const nlohmann::json& value);

} // namespace quorv
