/*
 * Reads single members of a tool call's JSON arguments by key. Each typed reader goes through one
 * shared lookup, then tests the JSON kind before it converts, so a missing member or a wrong kind
 * ends as nullopt or null and not as an exception.
 */
#include "QuorvCore/Agent/ToolArguments.h"

#include <limits>
#include <utility>

namespace quorv::QuorvMCP {

namespace {

const nlohmann::json* member(const nlohmann::json& arguments, std::string_view key)
{
    if (!arguments.is_object())
        return nullptr;
    const auto found = arguments.find(key);
    // The pointer leads into the caller's document, so what objectArgument and listArgument return
    // is valid only while that document lives and is not changed.
    return found == arguments.end() ? nullptr : &*found;
}

} // namespace

std::optional<std::string> stringArgument(const nlohmann::json& arguments, std::string_view key)
{
    const nlohmann::json* value = member(arguments, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::int64_t> integerArgument(const nlohmann::json& arguments, std::string_view key)
{
    const nlohmann::json* value = member(arguments, key);
    if (!value || !value->is_number_integer())
        return std::nullopt;
    // The parser stores a non-negative integer as unsigned, so 9223372036854775808 passes the kind
    // test, yet a plain conversion would wrap it to a negative number that slips under an upper
    // bound.
    if (value->is_number_unsigned() && !std::in_range<std::int64_t>(value->get<std::uint64_t>()))
        return std::numeric_limits<std::int64_t>::max();
    return value->get<std::int64_t>();
}

std::optional<double> numberArgument(const nlohmann::json& arguments, std::string_view key)
{
    const nlohmann::json* value = member(arguments, key);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<bool> booleanArgument(const nlohmann::json& arguments, std::string_view key)
{
    const nlohmann::json* value = member(arguments, key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

const nlohmann::json* objectArgument(const nlohmann::json& arguments, std::string_view key)
{
    const nlohmann::json* value = member(arguments, key);
    return value && value->is_object() ? value : nullptr;
}

const nlohmann::json* listArgument(const nlohmann::json& arguments, std::string_view key)
{
    const nlohmann::json* value = member(arguments, key);
    return value && value->is_array() ? value : nullptr;
}

} // namespace quorv::QuorvMCP
