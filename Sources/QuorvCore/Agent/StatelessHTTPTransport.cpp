/*
 * Checks one HTTP request step by step and hands it to the server object only when it holds a
 * JSON-RPC request. The order of the checks decides which refusal a client gets: method, body,
 * message form, Accept, Content-Type, then protocol version. Notifications and responses pass the
 * same checks but end in an empty 202. Nothing is kept between requests, so an earlier initialize
 * is neither needed nor looked for.
 */
#include "QuorvCore/Agent/StatelessHTTPTransport.h"

#include "QuorvCore/Support/ASCIIText.h"
#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/JSONNesting.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace quorv {

namespace {

enum class MessageKind { request, notification, response, invalid };

// A text "method" decides first, so a message with "method", "id" and "result" counts as a
// request. The id counts by its presence alone: "id": null still makes a request and not a
// notification. A batch is an array, not an object, and so is invalid.
MessageKind classify(const nlohmann::json& message)
{
    if (!message.is_object())
        return MessageKind::invalid;
    const bool hasID = message.contains("id");
    const auto method = message.find("method");
    if (method != message.end() && method->is_string())
        return hasID ? MessageKind::request : MessageKind::notification;
    if (hasID && (message.contains("result") || message.contains("error")))
        return MessageKind::response;
    return MessageKind::invalid;
}

bool acceptsJSON(const std::string* accept)
{
    if (!accept)
        return false;
    std::string_view rest = *accept;
    while (true) {
        const std::size_t comma = rest.find(',');
        // Compared by prefix so that parameters do no harm: in "text/html, application/json;q=0.9"
        // the second entry matches. Without a further comma, substr takes all that is left, so the
        // last entry is tested before the loop ends. A wildcard entry does not match.
        if (trimmedASCIIWhitespace(rest.substr(0, comma)).starts_with("application/json"))
            return true;
        if (comma == std::string_view::npos)
            return false;
        rest.remove_prefix(comma + 1);
    }
}

bool sendsJSON(const std::string* contentType)
{
    if (!contentType)
        return false;
    const std::string_view text = *contentType;
    // Whatever follows the first ";" is cut off, so "application/json; charset=utf-8" passes; the
    // rest must match as a whole, unlike the prefix test for Accept.
    return trimmedASCIIWhitespace(text.substr(0, text.find(';'))) == "application/json";
}

std::string unsupportedVersionDetail(const std::string& received)
{
    std::string detail = "Bad Request: Unsupported protocol version: " + received + ". Supported: ";
    const auto& versions = MCPServer::supportedProtocolVersions();
    for (std::size_t i = 0; i < versions.size(); ++i)
        detail += (i ? ", " : "") + versions[i];
    return detail;
}

} // namespace

MCPHTTPReply StatelessHTTPTransport::handle(const MCPHTTPRequest& request, const MCPServer& server,
                                            std::stop_token stop)
{
    using Kind = MCPError::Kind;
    std::string method = request.method;
    // The parameter is unsigned char because toupper is undefined for negative values other than
    // EOF, which a byte above 127 can be as a plain char.
    std::ranges::transform(method, method.begin(), [](unsigned char c) { return std::toupper(c); });
    if (method != "POST")
        return MCPHTTPReply::error(405, MCPError(Kind::invalidRequest, "Method Not Allowed"), {{"Allow", "POST"}});
    if (!request.body || request.body->empty())
        return MCPHTTPReply::error(400, MCPError(Kind::parseError, "Empty request body"));

    // Nesting is bounded while parsing: the server copies params and writes the id back.
    const nlohmann::json message = parseNestingLimitedJSON(*request.body).value_or(nlohmann::json::value_t::discarded);
    // A body that could not be parsed arrives as a discarded value, which is not an object, so
    // classify sorts it with the invalid messages and no separate test is needed.
    const MessageKind kind = classify(message);
    if (kind == MessageKind::invalid)
        return MCPHTTPReply::error(400, MCPError(Kind::parseError, "Invalid JSON-RPC message"));

    if (!acceptsJSON(request.header("accept")))
        return MCPHTTPReply::error(406, MCPError(Kind::invalidRequest, "Not Acceptable: Client must accept application/json"));
    if (!sendsJSON(request.header("content-type")))
        return MCPHTTPReply::error(
            415, MCPError(Kind::invalidRequest, "Unsupported Media Type: Content-Type must be application/json"));
    // A message without this header is let through.
    if (const std::string* version = request.header("mcp-protocol-version")) {
        const auto& supported = MCPServer::supportedProtocolVersions();
        // initialize is exempt because its version is negotiated in the body, where the server can
        // offer another one. The kind is tested first, since a response may have no "method" and
        // [] on a const json needs the key.
        const bool initialize = kind == MessageKind::request && message["method"] == "initialize";
        if (!initialize && std::ranges::find(supported, *version) == supported.end())
            return MCPHTTPReply::error(400, MCPError(Kind::invalidRequest, unsupportedVersionDetail(*version)));
    }

    if (kind != MessageKind::request)
        return MCPHTTPReply::accepted();
    try {
        // A JSON-RPC error from the server object also goes out with status 200. dump() throws on
        // text that is not valid UTF-8, which then ends in the 500 below.
        return MCPHTTPReply::data(server.respond(message, stop).dump());
    } catch (const Cancelled&) {
        // Left to the caller, which decides how a cancelled request is answered.
        throw;
    } catch (const std::exception& error) {
        return MCPHTTPReply::error(500, MCPError(Kind::internalError, std::string("Error processing request: ") + error.what()));
    }
}

} // namespace quorv
