// The one JSON writer for texts whose readers expect a forward slash written "\/" (tool
// results, the bridge's lines) and for the few texts that want it plain: object keys come
// out sorted (nlohmann::json keeps members in a std::map). Unlike nlohmann's dump(), it
// refuses numbers that JSON cannot carry instead of writing null.
#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace quorv {

// A number that is not finite.
class JSONEncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class JSONLayout { compact, pretty }; // pretty: two-space indentation, one member per line
enum class JSONSlashes { escaped, plain };  // escaped: every "/" is written "\/"

// Compact text with escaped slashes unless asked otherwise. Throws JSONEncodingError for a
// NaN or an infinity, nlohmann::json::type_error when a string is not valid UTF-8.
std::string writeJSON(const nlohmann::json& value, JSONLayout layout = JSONLayout::compact,
                      JSONSlashes slashes = JSONSlashes::escaped);

} // namespace quorv
