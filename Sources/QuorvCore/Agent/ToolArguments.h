// Reading tool arguments after validation: a value is taken only when its JSON kind is the
// one asked for (a number accepts an integer or a floating-point value), otherwise the
// caller's default applies. A missing arguments object reads as empty.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorv::QuorvMCP {

std::optional<std::string> stringArgument(const nlohmann::json& arguments, std::string_view key);
// An integer; 3.0 is not one. One beyond the signed 64-bit range reads as the largest
// signed value, so that it still fails every bound and comparison it is checked against.
std::optional<std::int64_t> integerArgument(const nlohmann::json& arguments, std::string_view key);
std::optional<double> numberArgument(const nlohmann::json& arguments, std::string_view key);
std::optional<bool> booleanArgument(const nlohmann::json& arguments, std::string_view key);
// The member when it is an object / a list, else null.
const nlohmann::json* objectArgument(const nlohmann::json& arguments, std::string_view key);
const nlohmann::json* listArgument(const nlohmann::json& arguments, std::string_view key);

} // namespace quorv::QuorvMCP
