// The one JSON writer for texts whose readers expect a forward slash written "\/": object
// keys come out sorted (nlohmann::json keeps members in a std::map), everything else as
// nlohmann writes it.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace quorv {

// Compact text (no spaces or line breaks), keys sorted, every "/" written "\/".
// Throws nlohmann::json::type_error when a string is not valid UTF-8.
std::string writeJSON(const nlohmann::json& value);

} // namespace quorv
