/*
 * Takes one HTTP request through a server object of its own: process creates the server, configure
 * fills its handler table, the transport checks the message, and a tools/call comes back into
 * call. Failures are sorted by layer: a malformed call becomes a JSON-RPC error, a failing tool an
 * error result, and an exception that escapes the transport an HTTP status. Cancelled passes
 * through the inner layers and becomes a reply only in process.
 */
#include "QuorvCore/Agent/QuorvMCP.h"

#include "QuorvCore/Agent/ArgumentValidation.h"
#include "QuorvCore/Agent/MCPError.h"
#include "QuorvCore/Agent/StatelessHTTPTransport.h"
#include "QuorvCore/Agent/ToolCatalogue.h"
#include "QuorvCore/Agent/ToolResults.h"
#include "QuorvCore/Support/Cancelled.h"

namespace quorv::QuorvMCP {

namespace {

using Json = nlohmann::json;

const Json* findTool(const Json& catalogue, const std::string& name)
{
    for (const Json& tool : catalogue)
        if (tool["name"] == name)
            return &tool;
    return nullptr;
}

} // namespace

Json call(const Json& params, const MCPHandlers& handlers, std::stop_token stop)
{
    // params must already be an object with a text "name", as the tools/call handler in configure
    // ensures; [] on a const json needs the key to exist.
    const std::string name = params["name"].get<std::string>();
    const auto argumentsFound = params.find("arguments");
    // Absent and null arguments both become {}, so in these cases too the schema is checked
    // against an object.
    const Json arguments = argumentsFound == params.end() || argumentsFound->is_null() ? Json::object() : *argumentsFound;

    // findTool returns a pointer into this value, so it must stay in a named variable until the
    // schema has been used.
    const Json catalogue = tools();
    const Json* tool = findTool(catalogue, name);
    if (!tool)
        throw MCPError(MCPError::Kind::methodNotFound, "Unknown Quorvane tool");
    validate(arguments, (*tool)["inputSchema"], "arguments");

    const auto handler = handlers.tools.find(name);
    // A registered but empty std::function counts as missing, since calling it would throw
    // std::bad_function_call.
    if (handler == handlers.tools.end() || !handler->second)
        throw MCPError(MCPError::Kind::internalError, "This tool is not available in this build");
    ToolOutput output = handler->second(arguments, stop);
    return response(output.value, output.jpegImages);
}

void configure(MCPServer& server, const MCPHandlers& handlers)
{
    server.setHandler("tools/list", [](const Json&, std::stop_token) { return Json{{"tools", tools()}}; });
    // This handler keeps only a reference to handlers, while the further methods below are copied
    // into the server.
    server.setHandler("tools/call", [&handlers](const Json& params, std::stop_token stop) {
        // A malformed call is the JSON-RPC request's own error, not a tool result.
        if (!params.is_object() || !params.contains("name") || !params["name"].is_string())
            throw MCPError(MCPError::Kind::invalidParams, "Supply the tool name");
        if (params.contains("arguments") && !params["arguments"].is_object() && !params["arguments"].is_null())
            throw MCPError(MCPError::Kind::invalidParams, "Tool arguments must be an object");
        // From here on even an MCPError thrown by call, such as the one for an unknown tool,
        // becomes an error result, so the server object sees a normal return.
        try {
            return call(params, handlers, stop);
        } catch (const Cancelled&) {
            throw;
        } catch (const std::exception& error) {
            return errorResponse(error);
        }
    });
    // Registered last, so an entry named "tools/list" or "tools/call" would replace the handler
    // set above.
    for (const auto& [method, handler] : handlers.methods)
        server.setHandler(method, handler);
}

MCPHTTPReply process(const MCPHTTPRequest& request, const MCPHandlers& handlers, std::stop_token stop)
{
    using Kind = MCPError::Kind;
    try {
        MCPServer server;
        configure(server, handlers);
        MCPHTTPReply reply = StatelessHTTPTransport::handle(request, server, stop);
        // Measured on the finished body: 12,582,912 bytes still pass, one more gives 413.
        if (reply.body.size() > kMaxReplyBytes)
            return MCPHTTPReply::error(413, MCPError(Kind::internalError, "response_too_large: request fewer clips"));
        return reply;
    } catch (const Cancelled&) {
        return MCPHTTPReply::error(499, MCPError(Kind::internalError, "Request cancelled"));
    } catch (const std::exception&) {
        return MCPHTTPReply::error(500, MCPError(Kind::internalError, "The local server could not process the request"));
    }
}

} // namespace quorv::QuorvMCP
