/*
 * Parses under the nesting limit, then turns a scalar such as 42 into no value.
 */
#include "bridge/JSONContainer.h"

namespace quorv {

std::optional<nlohmann::json> parseJSONContainer(std::string_view text)
{
    std::optional<nlohmann::json> value = parseNestingLimitedJSON(text);
    if (value && !value->is_object() && !value->is_array())
        return std::nullopt;
    return value;
}

} // namespace quorv
