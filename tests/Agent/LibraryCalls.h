// JSON-RPC requests to a real MCP server object configured with a handler table, as the
// endpoint runs them for each HTTP request, minus the socket.
#pragma once

#include "QuorvCore/Agent/MCPHandlers.h"

#include <nlohmann/json.hpp>

#include <functional>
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

// A tool call by name and arguments, made however the test makes its calls.
using ToolCall = std::function<nlohmann::json(const std::string& name, const nlohmann::json& arguments)>;

// The get_library_job result once the job has left "running" (or the first error result),
// polled through `call`; gives up after a minute.
nlohmann::json finishedJob(const ToolCall& call, const std::string& jobID);

// The bytes of a base64 text.
std::string base64Decoded(const std::string& text);

} // namespace quorv::test
