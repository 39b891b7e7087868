/*
 * Turns an error kind and a detail into exception text and a JSON-RPC error object.
 */
#include "QuorvCore/Agent/MCPError.h"

#include <utility>

namespace quorv {

namespace {

const char* prefix(MCPError::Kind kind)
{
    switch (kind) {
    case MCPError::Kind::parseError: return "Parse error: Invalid JSON";
    case MCPError::Kind::invalidRequest: return "Invalid Request";
    case MCPError::Kind::methodNotFound: return "Method not found";
    case MCPError::Kind::invalidParams: return "Invalid params";
    case MCPError::Kind::internalError: return "Internal error";
    }
    return "Internal error";
}

} // namespace

// The base class is built first and copies `detail` into the message; only then is it moved into
// `detail_`. For example, invalidParams with "Unknown clip" reads "Invalid params: Unknown clip".
MCPError::MCPError(Kind kind, std::string detail)
    : std::runtime_error(std::string(prefix(kind)) + ": " + detail)
    , kind_(kind)
    , detail_(std::move(detail))
{
}

int MCPError::code() const noexcept
{
    switch (kind_) {
    case Kind::parseError: return -32700;
    case Kind::invalidRequest: return -32600;
    case Kind::methodNotFound: return -32601;
    case Kind::invalidParams: return -32602;
    case Kind::internalError: return -32603;
    }
    // Reached only by a value outside the enumerators, reported as an internal error, as in
    // prefix().
    return -32603;
}

nlohmann::json MCPError::errorObject() const
{
    return {{"code", code()}, {"message", what()}};
}

} // namespace quorv
