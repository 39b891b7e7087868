/*
 * Builds the reply values of the endpoint and looks up request headers. Both error builders end in
 * the one that takes a number and a text, so a refusal has the same JSON body and content type
 * whichever is called.
 */
#include "QuorvCore/Agent/MCPHTTPMessage.h"

namespace quorv {

const std::string* MCPHTTPRequest::header(const std::string& lowerCaseName) const
{
    // The lookup is exact, so a name with capitals finds nothing. The pointer returned refers into
    // the request's own map and is good only while that entry lives.
    const auto found = headers.find(lowerCaseName);
    return found == headers.end() ? nullptr : &found->second;
}

MCPHTTPReply MCPHTTPReply::accepted()
{
    return MCPHTTPReply{202, {}, {}};
}

MCPHTTPReply MCPHTTPReply::data(std::string jsonBody)
{
    return MCPHTTPReply{200, {{"Content-Type", "application/json"}}, std::move(jsonBody)};
}

MCPHTTPReply MCPHTTPReply::error(int status, const MCPError& error,
                                 std::vector<std::pair<std::string, std::string>> extraHeaders)
{
    // what() already holds the kind's prefix, so the detail "Method Not Allowed" of an
    // invalidRequest goes out as "Invalid Request: Method Not Allowed".
    return MCPHTTPReply::error(status, error.code(), error.what(), std::move(extraHeaders));
}

MCPHTTPReply MCPHTTPReply::error(int status, int code, const std::string& message,
                                 std::vector<std::pair<std::string, std::string>> extraHeaders)
{
    const nlohmann::json body = {
        {"jsonrpc", "2.0"}, {"error", {{"code", code}, {"message", message}}}, {"id", nullptr}};
    // A refused header value (a protocol version) may hold any bytes; never let it fail the reply.
    MCPHTTPReply reply{status, {{"Content-Type", "application/json"}},
                       body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
    for (auto& header : extraHeaders)
        reply.headers.push_back(std::move(header));
    return reply;
}

} // namespace quorv
