// The thirteen agent tools: names, descriptions, input and output schemas and annotations,
// as tools/list returns them. Every numeric bound is an integer value, never 0.0.
#pragma once

#include <nlohmann/json.hpp>

namespace quorv::QuorvMCP {

// The tool descriptions in catalogue order, as a JSON list of MCP tool objects
// {"name", "description", "inputSchema", "outputSchema", "annotations"}. Built on every
// call from fragments that are made once per process.
nlohmann::json tools();

} // namespace quorv::QuorvMCP
