// JSON-RPC requests to a real MCP server object configured with a handler table, as the
// endpoint runs them for each HTTP request, minus the socket.
#pragma once

#include "QuorvCore/Agent/MCPHandlers.h"

#include <nlohmann/json.hpp>

#include <string>

namespace quorv::test {

// The JSON-RPC response object to {method, params}.
nlohmann::json rpcResponse(const MCPHandlers& handlers, const std::string& method, const nlohmann::json& params);

// The result of tools/call; fails the test when the JSON-RPC request itself failed.
nlohmann::json callTool(const MCPHandlers& handlers, const std::string& name,
                        const nlohmann::json& arguments = nlohmann::json::object());

// What an agent reads from an error result: {"code", "message", "recovery"} from its text;
// fails the test unless the result is an error.
nlohmann::json toolError(const nlohmann::json& result);

// "<code>: <message>" of a tool's error result, or "ok" when it succeeded.
std::string outcome(const nlohmann::json& result);

// The bytes of a base64 text.
std::string base64Decoded(const std::string& text);

} // namespace quorv::test
