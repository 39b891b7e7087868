// The standard JSON-RPC errors of the MCP layer. Each carries a short detail text; its
// description (what()) is the kind's prefix, ": " and the detail, e.g.
// "Invalid params: Choose a port from 1024 to 65535".
//
//   kind            code     prefix
//   parseError      -32700   "Parse error: Invalid JSON"
//   invalidRequest  -32600   "Invalid Request"
//   methodNotFound  -32601   "Method not found"
//   invalidParams   -32602   "Invalid params"
//   internalError   -32603   "Internal error"
#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace quorv {

class MCPError : public std::runtime_error {
public:
    enum class Kind { parseError, invalidRequest, methodNotFound, invalidParams, internalError };

    MCPError(Kind kind, std::string detail);

    Kind kind() const noexcept { return kind_; }
    const std::string& detail() const noexcept { return detail_; }
    int code() const noexcept;

    // The JSON-RPC error object {"code", "message"}.
    nlohmann::json errorObject() const;

private:
    Kind kind_;
    std::string detail_;
};

} // namespace quorv
