/*
 * Scans the whole value first and rebuilds it only when some string or member name is invalid.
 * Both passes recurse through objects and arrays, so their depth follows the nesting of the value.
 */
#include "QuorvCore/Support/ValidUTF8JSON.h"

#include "QuorvCore/Support/Unicode.h"

namespace quorv {

namespace {

bool holdsInvalidUTF8(const nlohmann::json& value)
{
    if (value.is_string())
        return !isValidUTF8(value.get_ref<const std::string&>());
    if (value.is_object()) {
        for (const auto& [name, member] : value.items())
            if (!isValidUTF8(name) || holdsInvalidUTF8(member))
                return true;
    } else if (value.is_array()) {
        for (const nlohmann::json& element : value)
            if (holdsInvalidUTF8(element))
                return true;
    }
    // Numbers, booleans and null hold no text, so they count as valid.
    return false;
}

nlohmann::json validCopy(const nlohmann::json& value)
{
    if (value.is_string())
        return makeValidUTF8(value.get_ref<const std::string&>());
    if (value.is_object()) {
        nlohmann::json copy = nlohmann::json::object();
        // Names are repaired as well as values. Two names that differ only in their invalid bytes
        // can become the same key, and the later one visited then replaces the earlier.
        for (const auto& [name, member] : value.items())
            copy[makeValidUTF8(name)] = validCopy(member);
        return copy;
    }
    if (value.is_array()) {
        nlohmann::json copy = nlohmann::json::array();
        for (const nlohmann::json& element : value)
            copy.push_back(validCopy(element));
        return copy;
    }
    return value;
}

} // namespace

nlohmann::json withValidUTF8(const nlohmann::json& value)
{
    return holdsInvalidUTF8(value) ? validCopy(value) : value;
}

} // namespace quorv
