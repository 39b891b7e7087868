/*
 * Drives QuorvMCP::process, which takes one HTTP request and a table of handlers and returns
 * status, headers and body, so no socket is needed. A request passes the transport checks first,
 * then JSON-RPC dispatch, then for tools/call the argument checks and the handler. Where it fails
 * decides the form of the answer: an HTTP error status, a JSON-RPC error, or a 200 reply whose
 * tool result is marked isError.
 */
#include "QuorvCore/Agent/QuorvMCP.h"
#include "QuorvCore/Agent/ToolResults.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Catalogue/OrganizationError.h"
#include "QuorvCore/Search/VisualError.h"
#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/LibraryWorkError.h"

#include <gtest/gtest.h>

namespace quorv {
namespace {

using Json = nlohmann::json;

MCPHTTPRequest post(std::string body, std::map<std::string, std::string> headers = {
                                          {"content-type", "application/json"}, {"accept", "application/json"}})
{
    // An empty string means a request without a body, so it is passed on as nullopt and not as a
    // body of length zero.
    return MCPHTTPRequest{"POST", std::move(headers), body.empty() ? std::nullopt : std::optional(body), "/mcp"};
}

std::string errorMessage(const MCPHTTPReply& reply)
{
    // Works on error replies only: without a message, get is called on a null value and throws,
    // which fails the test.
    return Json::parse(reply.body)["error"]["message"].get<std::string>();
}

Json callResult(const MCPHandlers& handlers, const Json& params)
{
    const Json request = {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", params}};
    const MCPHTTPReply reply = QuorvMCP::process(post(request.dump()), handlers, {});
    // Failed tool calls also come back with status 200, so the caller has to look for result or
    // error in the returned JSON. The expectation isn't fatal; parsing goes on after a mismatch.
    EXPECT_EQ(reply.status, 200);
    return Json::parse(reply.body);
}

// Some cases break two rules at once to fix the order of the checks. DELETE without a body gets
// 405 and not the empty-body 400, so the method comes first; [] without headers gets 400 and not
// 406, so the body is parsed before Accept is judged.
TEST(RequestProcessing, TransportChecksInOrder)
{
    const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    const std::string list = R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})";
    const std::string initialize =
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"1999-01-01","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})";
    const std::map<std::string, std::string> json = {{"content-type", "application/json"}, {"accept", "application/json"}};
    auto with = [&](std::map<std::string, std::string> changes, bool dropContentType = false) {
        // Works on a copy, so a case starts from the two valid headers. The content-type is
        // dropped last and so wins over a change to it.
        auto headers = json;
        for (auto& [name, value] : changes)
            headers[name] = value;
        if (dropContentType)
            headers.erase("content-type");
        return headers;
    };
    struct Case {
        const char* name;
        MCPHTTPRequest request;
        int status;
        std::string message; // "" for success replies
    };
    // An array is refused even when its one member is a valid ping, so batches aren't served. The
    // wildcard doesn't count as accepting JSON, but application/json within a list or with a
    // parameter does. An unsupported mcp-protocol-version header is let through on initialize,
    // where the version is still being negotiated.
    const std::vector<Case> cases = {
        {"GET", {"GET", json, ping, "/mcp"}, 405, "Invalid Request: Method Not Allowed"},
        {"DELETE without body", {"delete", json, std::nullopt, "/mcp"}, 405, "Invalid Request: Method Not Allowed"},
        {"lower-case post", {"post", json, ping, "/mcp"}, 200, ""},
        {"empty body", post(""), 400, "Parse error: Invalid JSON: Empty request body"},
        {"not JSON", post("{"), 400, "Parse error: Invalid JSON: Invalid JSON-RPC message"},
        {"array", post("[" + ping + "]"), 400, "Parse error: Invalid JSON: Invalid JSON-RPC message"},
        {"no method nor result", post(R"({"id":1})"), 400, "Parse error: Invalid JSON: Invalid JSON-RPC message"},
        {"parse before Accept", post("[]", {}), 400, "Parse error: Invalid JSON: Invalid JSON-RPC message"},
        {"no Accept", post(ping, {{"content-type", "application/json"}}), 406,
         "Invalid Request: Not Acceptable: Client must accept application/json"},
        {"wildcard Accept", post(ping, with({{"accept", "*/*"}})), 406,
         "Invalid Request: Not Acceptable: Client must accept application/json"},
        {"event stream only", post(ping, with({{"accept", "text/event-stream"}})), 406,
         "Invalid Request: Not Acceptable: Client must accept application/json"},
        {"joined Accept", post(ping, with({{"accept", "text/event-stream, application/json;q=0.9"}})), 200, ""},
        {"charset", post(ping, with({{"content-type", "application/json; charset=utf-8"}})), 200, ""},
        {"text/plain", post(ping, with({{"content-type", "text/plain"}})), 415,
         "Invalid Request: Unsupported Media Type: Content-Type must be application/json"},
        {"no Content-Type", post(ping, with({}, true)), 415,
         "Invalid Request: Unsupported Media Type: Content-Type must be application/json"},
        {"supported version", post(list, with({{"mcp-protocol-version", "2025-06-18"}})), 200, ""},
        {"unsupported version", post(list, with({{"mcp-protocol-version", "1999-01-01"}})), 400,
         "Invalid Request: Bad Request: Unsupported protocol version: 1999-01-01. Supported: 2024-11-05, 2025-03-26, "
         "2025-06-18, 2025-11-25"},
        {"unsupported version on initialize", post(initialize, with({{"mcp-protocol-version", "1999-01-01"}})), 200, ""},
        {"notification", post(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"), 202, ""},
        {"response", post(R"({"jsonrpc":"2.0","id":3,"result":{}})"), 202, ""},
    };
    const MCPHandlers handlers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MCPHTTPReply reply = QuorvMCP::process(c.request, handlers, {});
        EXPECT_EQ(reply.status, c.status);
        if (c.status == 202) {
            // Notifications and responses expect no answer, so 202 carries neither body nor
            // headers.
            EXPECT_TRUE(reply.body.empty());
            EXPECT_TRUE(reply.headers.empty());
        } else if (!c.message.empty()) {
            const Json body = Json::parse(reply.body);
            EXPECT_EQ(body["jsonrpc"], "2.0");
            // The id is null even where the request carried one: the ping refused with 415 has id
            // 1.
            EXPECT_TRUE(body["id"].is_null());
            EXPECT_EQ(body["error"]["message"], c.message);
        }
        if (c.status == 405) {
            // HTTP requires a 405 reply to name the methods that are allowed.
            EXPECT_NE(std::ranges::find(reply.headers, std::pair<std::string, std::string>{"Allow", "POST"}),
                      reply.headers.end());
        }
    }
}

TEST(RequestProcessing, ErrorCodesFollowTheKind)
{
    const MCPHandlers handlers;
    struct Case {
        MCPHTTPRequest request;
        int code;
    };
    // -32700 is JSON-RPC's parse error and -32600 its invalid request. The GET also lacks a body,
    // but is refused for its method first.
    const std::vector<Case> cases = {
        {post(""), -32700},
        {{"GET", {}, std::nullopt, "/mcp"}, -32600},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Json::parse(QuorvMCP::process(c.request, handlers, {}).body)["error"]["code"], c.code);
}

TEST(RequestProcessing, InitializeNegotiatesTheVersionAndNamesTheServer)
{
    const MCPHandlers handlers;
    // The four known versions are echoed back, while the unknown 2030-01-01 is answered with
    // 2025-11-25, the newest of them.
    for (const auto& [requested, expected] : std::vector<std::pair<std::string, std::string>>{
             {"2024-11-05", "2024-11-05"}, {"2025-03-26", "2025-03-26"}, {"2025-06-18", "2025-06-18"},
             {"2025-11-25", "2025-11-25"}, {"2030-01-01", "2025-11-25"}}) {
        SCOPED_TRACE(requested);
        const Json request = {{"jsonrpc", "2.0"},
                              {"id", "init"},
                              {"method", "initialize"},
                              {"params", {{"protocolVersion", requested}, {"capabilities", Json::object()}}}};
        const Json response = Json::parse(QuorvMCP::process(post(request.dump()), handlers, {}).body);
        EXPECT_EQ(response["id"], "init");
        EXPECT_EQ(response["result"]["protocolVersion"], expected);
        EXPECT_EQ(response["result"]["serverInfo"], (Json{{"name", "quorvane"}, {"version", "0.2.0"}}));
        // An empty object announces the capability without any of its optional features.
        EXPECT_EQ(response["result"]["capabilities"],
                  (Json{{"prompts", Json::object()}, {"resources", Json::object()}, {"tools", Json::object()}}));
        EXPECT_FALSE(response["result"].contains("instructions"));
    }
    const Json ping = Json::parse(QuorvMCP::process(post(R"({"jsonrpc":"2.0","id":2,"method":"ping"})"), handlers, {}).body);
    EXPECT_EQ(ping["result"], Json::object());
    const Json unknown =
        Json::parse(QuorvMCP::process(post(R"({"jsonrpc":"2.0","id":3,"method":"sampling/none"})"), handlers, {}).body);
    EXPECT_EQ(unknown["error"]["code"], -32601);
}

TEST(ToolCalls, FailuresBecomeErrorResultsWithoutStructuredContent)
{
    MCPHandlers handlers;
    // The tool names here only select which error is thrown; they have nothing to do with what the
    // error means.
    handlers.tools["refresh_library"] = [](const Json&, std::stop_token) -> ToolOutput {
        throw LibraryWorkError(LibraryWorkError::Code::busy);
    };
    handlers.tools["get_contact_sheet"] = [](const Json&, std::stop_token) -> ToolOutput {
        throw ContentAccessError(ContentAccessError::Code::previewNotReady);
    };
    handlers.tools["list_shotlists"] = [](const Json&, std::stop_token) -> ToolOutput {
        throw std::runtime_error("Enter a name to save this item.");
    };
    handlers.tools["search_library"] = [](const Json&, std::stop_token) -> ToolOutput {
        throw VisualError(VisualError::Code::notPrepared);
    };
    handlers.tools["list_collections"] = [](const Json&, std::stop_token) -> ToolOutput {
        throw VisualError(VisualError::Code::alreadyPreparing);
    };
    handlers.tools["library_stats"] = [](const Json&, std::stop_token) -> ToolOutput {
        throw OrganizationError(OrganizationError::Code::invalidOrdering);
    };
    struct Case {
        const char* name;
        Json params;
        std::string code;
        std::string message;
    };
    // get_clip_metadata has no handler set above, yet the reply names the missing argument, so
    // arguments are checked before a handler is needed. Null arguments pass like absent ones, as
    // the list_shotlists case reaches its handler. Errors without a code for agents fall back to
    // invalid_request and keep their own text.
    const std::vector<Case> cases = {
        {"unknown tool", {{"name", "no_such_tool"}, {"arguments", {{"x", 1}}}}, "invalid_request",
         "Method not found: Unknown Quorvane tool"},
        {"validation", {{"name", "get_clip_metadata"}}, "invalid_request", "Invalid params: Missing arguments.clip_id"},
        {"coded error", {{"name", "refresh_library"}}, "busy",
         "Work is already running. Poll the existing job or retry shortly."},
        {"content error", {{"name", "get_contact_sheet"}, {"arguments", {{"clip_id", "A"}}}}, "preview_not_ready",
         ContentAccessError(ContentAccessError::Code::previewNotReady).what()},
        {"error without code", {{"name", "list_shotlists"}, {"arguments", nullptr}}, "invalid_request",
         "Enter a name to save this item."},
        {"visual index", {{"name", "search_library"}}, "visual_index_not_ready",
         VisualError(VisualError::Code::notPrepared).what()},
        {"visual preparation running", {{"name", "list_collections"}}, "busy",
         VisualError(VisualError::Code::alreadyPreparing).what()},
        {"coded error without an agent code", {{"name", "library_stats"}}, "invalid_request",
         "The sequence changed. Refresh it before moving this shot."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json response = callResult(handlers, c.params);
        const Json& result = response["result"];
        EXPECT_EQ(result["isError"], true);
        EXPECT_FALSE(result.contains("structuredContent"));
        ASSERT_EQ(result["content"].size(), 1u);
        EXPECT_EQ(result["content"][0]["type"], "text");
        // The text is JSON inside a JSON string, so it is parsed a second time. In these cases
        // recovery repeats the message.
        const Json error = Json::parse(result["content"][0]["text"].get<std::string>());
        EXPECT_EQ(error, (Json{{"code", c.code}, {"message", c.message}, {"recovery", c.message}}));
    }

    // A call that names no tool is the request's own error.
    const Json malformed = callResult(handlers, {{"arguments", Json::object()}});
    // The answer has error in place of result; -32602 is JSON-RPC's code for invalid params.
    EXPECT_EQ(malformed["error"]["code"], -32602);
    // The library_stats handler would throw and give a tool result marked isError, so getting
    // -32602 shows that the array was refused before the handler ran.
    const Json badArguments = callResult(handlers, {{"name", "library_stats"}, {"arguments", Json::array()}});
    EXPECT_EQ(badArguments["error"]["code"], -32602);
}

TEST(ToolCalls, ResultsCarryTextStructuredContentAndImages)
{
    MCPHandlers handlers;
    Json seenArguments;
    handlers.tools["get_frame"] = [&](const Json& arguments, std::stop_token) {
        seenArguments = arguments;
        // The first part becomes the structured content and the second holds raw image bytes, so
        // the reply has three content entries: one text and two images.
        return ToolOutput{{{"zeta", 1}, {"alpha", "quorvane://clip/A?t=1.5"}}, {"\xFF\xD8\xFF", "ab"}};
    };
    const Json response = callResult(handlers, {{"name", "get_frame"}, {"arguments", {{"clip_id", "A"}, {"seconds", 1.5}}}});
    EXPECT_EQ(seenArguments, (Json{{"clip_id", "A"}, {"seconds", 1.5}}));
    const Json& result = response["result"];
    EXPECT_EQ(result["isError"], false);
    EXPECT_EQ(result["structuredContent"], (Json{{"zeta", 1}, {"alpha", "quorvane://clip/A?t=1.5"}}));
    ASSERT_EQ(result["content"].size(), 3u);
    // The text is the same data with keys sorted, two spaces of indent and slashes escaped, so
    // alpha comes before zeta though it was given second.
    EXPECT_EQ(result["content"][0],
              (Json{{"type", "text"}, {"text", "{\n  \"alpha\": \"quorvane:\\/\\/clip\\/A?t=1.5\",\n  \"zeta\": 1\n}"}}));
    // Base64 turns three bytes into four characters: FF D8 FF gives /9j/ without padding, while
    // the two bytes of ab give three characters and one equals sign.
    EXPECT_EQ(result["content"][1], (Json{{"type", "image"}, {"data", "/9j/"}, {"mimeType", "image/jpeg"}}));
    EXPECT_EQ(result["content"][2]["data"], "YWI=");
}

TEST(ToolCalls, ResultTextIsCappedAtTwoMebibytes)
{
    const Json empty = {{"a", ""}};
    // The size of the text around the value. An x needs no escape and adds one byte, so a value as
    // long as the cap minus this overhead fills the cap exactly.
    const std::size_t overhead = QuorvMCP::json(empty).size();
    std::size_t length = 0;
    MCPHandlers handlers;
    handlers.tools["library_stats"] = [&](const Json&, std::stop_token) {
        return ToolOutput{{{"a", std::string(length, 'x')}}, {}};
    };
    for (const auto& [extra, tooLarge] : std::vector<std::pair<std::size_t, bool>>{{0, false}, {1, true}}) {
        // The handler reads length by reference, so it has to be set before the call. With extra 0
        // the text is right at the cap and passes; one byte more is refused.
        length = QuorvMCP::kMaxResultTextBytes - overhead + extra;
        const Json result = callResult(handlers, {{"name", "library_stats"}})["result"];
        EXPECT_EQ(result["isError"], tooLarge);
        if (tooLarge) {
            EXPECT_EQ(Json::parse(result["content"][0]["text"].get<std::string>())["code"], "response_too_large");
        } else {
            EXPECT_EQ(result["content"][0]["text"].get<std::string>().size(), QuorvMCP::kMaxResultTextBytes);
        }
    }
}

TEST(RequestProcessing, RepliesOverTwelveMebibytesBecome413)
{
    std::size_t imageBytes = 0;
    MCPHandlers handlers;
    handlers.tools["get_contact_sheet"] = [&](const Json&, std::stop_token) {
        return ToolOutput{{{"id", "A"}}, {std::string(imageBytes, 'j')}};
    };
    const std::string call = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_contact_sheet","arguments":{"clip_id":"A"}}})";
    // 1,000,000 bytes become 1,333,336 characters of base64, well below the limit.
    imageBytes = 1'000'000;
    EXPECT_EQ(QuorvMCP::process(post(call), handlers, {}).status, 200);
    imageBytes = 9'500'000; // 12,666,668 bytes of base64
    const MCPHTTPReply tooLarge = QuorvMCP::process(post(call), handlers, {});
    // Images aren't counted against the cap on result text: the reply fails as a whole with 413,
    // not as a tool result marked isError.
    EXPECT_EQ(tooLarge.status, 413);
    EXPECT_EQ(errorMessage(tooLarge), "Internal error: response_too_large: request fewer clips");
    EXPECT_EQ(Json::parse(tooLarge.body)["error"]["code"], -32603);
}

TEST(RequestProcessing, FailuresWhileReplyingAre500AndCancellationIs499)
{
    MCPHandlers handlers;
    // C3 opens a two-byte UTF-8 sequence that the bracket can't finish, so the handler succeeds
    // and the failure comes only when the reply is encoded.
    handlers.methods["prompts/list"] = [](const Json&, std::stop_token) { return Json("\xC3("); };
    // Unlike the tool errors tested above, Cancelled isn't made into an error result; it ends the
    // whole request with 499.
    handlers.tools["library_stats"] = [](const Json&, std::stop_token) -> ToolOutput { throw Cancelled(); };

    const MCPHTTPReply unencodable = QuorvMCP::process(post(R"({"jsonrpc":"2.0","id":1,"method":"prompts/list"})"), handlers, {});
    EXPECT_EQ(unencodable.status, 500);
    // Only the fixed start is compared, because the rest is the wording of the underlying error.
    EXPECT_TRUE(errorMessage(unencodable).starts_with("Internal error: Error processing request: ")) << unencodable.body;

    const MCPHTTPReply cancelled = QuorvMCP::process(
        post(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"library_stats"}})"), handlers, {});
    EXPECT_EQ(cancelled.status, 499);
    EXPECT_EQ(errorMessage(cancelled), "Internal error: Request cancelled");
}

} // namespace
} // namespace quorv
