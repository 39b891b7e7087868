// The MCP server object of one request: the server's identity and capabilities, the
// protocol-version negotiation of initialize, ping, and a table of method handlers. It
// answers one JSON-RPC request with one JSON-RPC response; nothing outlives the request.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <stop_token>
#include <string>
#include <vector>

namespace quorv {

class MCPServer {
public:
    // Takes the request's "params" (null when absent); returns the result or throws. An
    // MCPError becomes that JSON-RPC error, any other std::exception an internal error with
    // its description; Cancelled passes through.
    using MethodHandler = std::function<nlohmann::json(const nlohmann::json& params, std::stop_token)>;

    static constexpr const char* kName = "quorvane";
    static constexpr const char* kVersion = "0.2.0";
    static constexpr const char* kLatestProtocolVersion = "2025-11-25";
    // In ascending order.
    static const std::vector<std::string>& supportedProtocolVersions();

    // Registers the handler of a method, replacing an earlier one.
    void setHandler(const std::string& method, MethodHandler handler);

    // The JSON-RPC response object to a request (an object with "method" and "id"). Needs no
    // prior initialize. Throws Cancelled when the token is triggered during a handler.
    nlohmann::json respond(const nlohmann::json& request, std::stop_token stop) const;

private:
    nlohmann::json initializeResult(const nlohmann::json& params) const;

    std::map<std::string, MethodHandler> handlers_;
};

} // namespace quorv
