// Checks a tool call's arguments against the tool's input schema and reads the search
// filters. Both throw the first problem as MCPError invalidParams with a short message
// naming the value's path ("arguments.shots[0].duration must exceed the minimum").
//
// The validator reads only the keywords the catalogue uses: type, enum, maxLength (grapheme
// clusters), minimum, maximum, exclusiveMinimum, properties, required, minItems, maxItems,
// items. Unlike JSON Schema, an object always refuses members its "properties" does not
// list, and "integer" admits only values that arrived as integers (3.0 is refused). Missing
// required members are reported before any member is checked.
#pragma once

#include "QuorvCore/Records/SearchFilters.h"

#include <nlohmann/json.hpp>

#include <string>

namespace quorv::QuorvMCP {

// Throws MCPError invalidParams at the first value that breaks the schema.
void validate(const nlohmann::json& value, const nlohmann::json& schema, const std::string& path);

// The filters of a "filters" object; every field absent when `filters` is null or not an
// object. A member of the wrong kind leaves its field absent. Dates are internet
// timestamps, with or without fractional seconds. Throws MCPError invalidParams for a bad
// date, a negative duration, or bounds in the wrong order.
SearchFilters parseFilters(const nlohmann::json* filters);

} // namespace quorv::QuorvMCP
