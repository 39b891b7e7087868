// The agent-facing MCP layer of the library: the method handlers every request's server
// object gets, the tool-call dispatcher, and the whole processing of one admitted HTTP
// request.
//
//   tools/list   the catalogue, no next cursor
//   tools/call   find the tool ("Method not found: Unknown Quorvane tool"), validate the
//                arguments, run its handler; a failure becomes an error result (isError)
//   others       the handlers of MCPHandlers::methods (resources, prompts)
//   initialize, ping   answered by the server object itself
#pragma once

#include "QuorvCore/Agent/MCPHTTPMessage.h"
#include "QuorvCore/Agent/MCPHandlers.h"
#include "QuorvCore/Agent/MCPServer.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <stop_token>

namespace quorv::QuorvMCP {

inline constexpr std::size_t kMaxReplyBytes = 12'582'912;

// Registers tools/list, tools/call and the further method handlers on a server object.
// `handlers` must outlive the server object.
void configure(MCPServer& server, const MCPHandlers& handlers);

// Runs one tools/call ({"name", "arguments"}) to its successful tool result; throws the
// failure (MCPError methodNotFound or invalidParams, or the handler's error).
nlohmann::json call(const nlohmann::json& params, const MCPHandlers& handlers, std::stop_token stop);

// One admitted request through a fresh server object and transport to its reply. A reply
// over 12 MiB becomes 413; a cancelled request gives 499. Never throws.
MCPHTTPReply process(const MCPHTTPRequest& request, const MCPHandlers& handlers, std::stop_token stop);

} // namespace quorv::QuorvMCP
