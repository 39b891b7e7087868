/*
 * Answers one JSON-RPC request by its method name: initialize and ping are handled here, other
 * names go through the table that setHandler fills before respond is called. What a handler
 * returns becomes "result" and what it throws becomes "error", except Cancelled, which leaves
 * respond so that the caller can end the whole request.
 */
#include "QuorvCore/Agent/MCPServer.h"

#include "QuorvCore/Agent/MCPError.h"
#include "QuorvCore/Support/Cancelled.h"

#include <algorithm>
#include <utility>

namespace quorv {

const std::vector<std::string>& MCPServer::supportedProtocolVersions()
{
    static const std::vector<std::string> versions = {"2024-11-05", "2025-03-26", "2025-06-18", "2025-11-25"};
    return versions;
}

void MCPServer::setHandler(const std::string& method, MethodHandler handler)
{
    handlers_[method] = std::move(handler);
}

nlohmann::json MCPServer::initializeResult(const nlohmann::json& params) const
{
    // Echo a version we speak; offer the latest otherwise.
    std::string version = kLatestProtocolVersion;
    if (params.is_object()) {
        const auto requested = params.find("protocolVersion");
        const auto& supported = supportedProtocolVersions();
        // A client asking for "2025-03-26" gets that back; "2030-01-01", a number or no member at
        // all leaves the latest version in place.
        if (requested != params.end() && requested->is_string()
            && std::ranges::find(supported, requested->get<std::string>()) != supported.end())
            version = requested->get<std::string>();
    }
    return {
        {"protocolVersion", version},
        {"capabilities",
         {{"prompts", nlohmann::json::object()},
          {"resources", nlohmann::json::object()},
          {"tools", nlohmann::json::object()}}},
        {"serverInfo", {{"name", kName}, {"version", kVersion}}},
    };
}

nlohmann::json MCPServer::respond(const nlohmann::json& request, std::stop_token stop) const
{
    // These reads stand outside the try block, so a missing "id" or a "method" that is not text
    // makes respond throw instead of returning a response. The caller has to check both first.
    nlohmann::json response = {{"jsonrpc", "2.0"}, {"id", request.at("id")}};
    const std::string method = request.at("method").get<std::string>();
    const auto paramsFound = request.find("params");
    const nlohmann::json params = paramsFound == request.end() ? nlohmann::json() : *paramsFound;
    try {
        // The built-in names are tested before the table, so a handler registered for "initialize"
        // or "ping" is not reached.
        if (method == "initialize") {
            response["result"] = initializeResult(params);
        } else if (method == "ping") {
            response["result"] = nlohmann::json::object();
        } else if (const auto handler = handlers_.find(method); handler != handlers_.end()) {
            response["result"] = handler->second(params, stop);
        } else {
            throw MCPError(MCPError::Kind::methodNotFound, "Unknown method: " + method);
        }
    } catch (const MCPError& error) {
        // MCPError is itself a std::exception, so it must be caught before the general clause, or
        // its own code would be replaced by -32603.
        response["error"] = error.errorObject();
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& error) {
        response["error"] = MCPError(MCPError::Kind::internalError, error.what()).errorObject();
    }
    return response;
}

} // namespace quorv
