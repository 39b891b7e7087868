// The stateless streamable-HTTP transport of MCP in JSON-only mode: validates one HTTP
// request, hands its JSON-RPC message to the server object and turns the outcome into one
// reply. No session exists and no session header is issued. Checks, first refusal wins:
//
//   method other than POST (upper-cased)                       405 invalid request (+ "Allow: POST")
//   body absent or empty                                        400 parse error
//   not one JSON-RPC request, notification or response object,  400 parse error
//   or nested deeper than kMaxJSONNesting
//   Accept without an "application/json…" item                  406 invalid request
//   Content-Type (up to ";", trimmed) not "application/json"    415 invalid request
//   MCP-Protocol-Version unsupported, message not initialize    400 invalid request
//   notification or response                                    202, no body
//   request                                                     200, the JSON-RPC response
//   the response cannot be produced                             500 internal error
#pragma once

#include "QuorvCore/Agent/MCPHTTPMessage.h"
#include "QuorvCore/Agent/MCPServer.h"

#include <stop_token>

namespace quorv {

class StatelessHTTPTransport {
public:
    // Throws only Cancelled, when the token is triggered while a handler runs.
    static MCPHTTPReply handle(const MCPHTTPRequest& request, const MCPServer& server, std::stop_token stop);
};

} // namespace quorv
