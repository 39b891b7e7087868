// The request and reply values that pass between the HTTP connection and the MCP layer.
// A reply is complete: the connection adds only Content-Length, "Connection: close" and
// "Cache-Control: no-store" when writing it.
#pragma once

#include "QuorvCore/Agent/MCPError.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorv {

struct MCPHTTPRequest {
    std::string method;                         // as received
    std::map<std::string, std::string> headers; // names lower-cased; repeated headers joined with ","
    std::optional<std::string> body;            // absent when empty
    std::string path;                           // the request target exactly as received, query included

    // The header's value (name in lower case), or nothing.
    const std::string* header(const std::string& lowerCaseName) const;
};

struct MCPHTTPReply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // 202 without body or headers of its own.
    static MCPHTTPReply accepted();
    // 200 with a JSON body.
    static MCPHTTPReply data(std::string jsonBody);
    // A refusal: the compact JSON-RPC error object {"jsonrpc":"2.0","error":{…},"id":null}.
    static MCPHTTPReply error(int status, const MCPError& error,
                              std::vector<std::pair<std::string, std::string>> extraHeaders = {});
    // The same form with a JSON-RPC error code and a whole message of the caller's.
    static MCPHTTPReply error(int status, int code, const std::string& message,
                              std::vector<std::pair<std::string, std::string>> extraHeaders = {});
};

} // namespace quorv
