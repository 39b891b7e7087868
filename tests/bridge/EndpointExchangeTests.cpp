// What the bridge sends to the endpoint and how it turns each kind of answer into a line.
#include "BridgeExpectations.h"
#include "BridgeProcess.h"
#include "RecordingServer.h"
#include "ScriptedEndpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace quorv::test {
namespace {

constexpr std::size_t kMaxReply = 64 * 1024 * 1024;

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string deepReply(std::size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(BridgeEndpointExchange, TurnsEveryKindOfAnswerIntoItsLine)
{
    struct Case {
        const char* name;
        int status;
        std::string reply;
        int errorCode;           // 0: the reply is relayed
        std::string textOrLine;  // the error message, or the relayed line
    };
    const Case cases[] = {
        {"not found", 404, R"({"jsonrpc":"2.0","id":1,"result":{}})", -32000, kRejected},
        {"too large", 413, "", -32000, kRejected},
        {"server error", 500, "{}", -32000, kRejected},
        {"empty body", 200, "", -32603, kInvalidResponse},
        {"no content", 204, "", -32603, kInvalidResponse},
        {"scalar body", 200, "42", -32603, kInvalidResponse},
        {"string body", 200, R"("ok")", -32603, kInvalidResponse},
        {"truncated JSON", 200, R"({"jsonrpc":"2.0","id":1,"res)", -32603, kInvalidResponse},
        {"event stream", 200, "event: message\ndata: {}\n\n", -32603, kInvalidResponse},
        {"nested too deep", 200, deepReply(100'000), -32603, kInvalidResponse},
        {"number out of range", 200, R"({"result":{"size":-1e400}})", -32603, kInvalidResponse},
        {"sorted and escaped", 200, R"({"z":1, "a":"x/y", "b":{"d":2,"c":3}})", 0, R"({"a":"x\/y","b":{"c":3,"d":2},"z":1})"},
        {"array passed through", 200, R"([ {"id":2}, {"id":1} ])", 0, R"([{"id":2},{"id":1}])"},
        {"accepted with another id", 202, R"({"id":99,"result":{"text":"\u00e9"}})", 0, "{\"id\":99,\"result\":{\"text\":\"\u00e9\"}}"},
    };
    // Each case once as a request (its id is its index) and once as a notification, which
    // produces nothing whatever the answer.
    const nlohmann::json notification(nlohmann::json::value_t::discarded);
    std::string input;
    std::string expected;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        input += scriptedLine(i, "ping", c.status, c.reply) + scriptedLine(notification, "note", c.status, c.reply);
        expected += c.errorCode ? errorLine(std::to_string(i), c.errorCode, c.textOrLine) : c.textOrLine + "\n";
    }
    RecordingServer server(scriptedReply);
    const BridgeResult result = runBridge(server.endpoint(), input);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output, expected);
    EXPECT_EQ(server.requests().size(), 2 * std::size(cases));
}

TEST(BridgeEndpointExchange, PostsTheLineWithExactlyTheProtocolHeaders)
{
    RecordingServer server(scriptedReply);
    // Over a mebibyte, where libcurl would otherwise ask for "Expect: 100-continue".
    const std::string large = R"({"id":2,"method":"ping","pad":")" + std::string(2 * 1024 * 1024, 'x') + "\"}";
    const std::string small = R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})";
    const BridgeResult result = runBridge(server.endpoint(), small + "\r\n" + large + "\n");
    EXPECT_EQ(result.exitStatus, 0);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, small);
    EXPECT_TRUE(requests[1].body == large);
    for (const RecordedRequest& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/mcp");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_EQ(request.header("Accept"), "application/json, text/event-stream");
        EXPECT_EQ(request.header("MCP-Protocol-Version"), "2025-11-25");
        EXPECT_EQ(request.header("Content-Length"), std::to_string(request.body.size()));
        std::set<std::string> names;
        for (const auto& header : request.headers)
            names.insert(lowerCase(header.first));
        EXPECT_EQ(names, (std::set<std::string>{"accept", "content-length", "content-type", "host", "mcp-protocol-version"}));
    }
}

TEST(BridgeEndpointExchange, TreatsRedirectsAsTheFinalAnswer)
{
    RecordingServer target(scriptedReply);
    RecordingServer server(scriptedReply);
    std::string input;
    for (const int status : {301, 302, 303, 307, 308})
        input += nlohmann::json{{"id", status},
                                {"method", "ping"},
                                {"params", {{"status", status}, {"reply", ""}, {"location", target.endpoint()}}}}
                     .dump()
            + "\n";
    const BridgeResult result = runBridge(server.endpoint(), input);
    EXPECT_EQ(result.output, errorLine("301", -32000, kRejected) + errorLine("302", -32000, kRejected)
                                 + errorLine("303", -32000, kRejected) + errorLine("307", -32000, kRejected)
                                 + errorLine("308", -32000, kRejected));
    EXPECT_EQ(server.requests().size(), 5u);
    EXPECT_TRUE(target.requests().empty());
}

TEST(BridgeEndpointExchange, RejectsRepliesOverTheSizeLimit)
{
    RecordingServer server([](const RecordedRequest&) {
        CannedReply reply;
        reply.body = "[" + std::string(kMaxReply - 1, ' ') + "]";
        return reply;
    });
    const BridgeResult result = runBridge(server.endpoint(), R"({"id":1,"method":"tools/call"})" "\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, errorLine("1", -32000, kRejected));
}

TEST(BridgeEndpointExchange, AnnouncesTheVersionAnInitializeReplyNegotiated)
{
    RecordingServer server(scriptedReply);
    const auto initializeReply = [](const std::string& result) {
        return R"({"jsonrpc":"2.0","id":1,"result":)" + result + "}";
    };
    const nlohmann::json discarded(nlohmann::json::value_t::discarded);
    struct Step {
        std::string line;
        const char* expectedVersion; // carried by this step's request
    };
    const Step steps[] = {
        {scriptedLine(1, "ping", 200, initializeReply("{}")), "2025-11-25"},
        {scriptedLine(1, "initialize", 200, initializeReply(R"({"protocolVersion":"2025-03-26"})")), "2025-11-25"},
        {scriptedLine(2, "ping", 200, initializeReply("{}")), "2025-03-26"},
        // None of these changes the version.
        {scriptedLine(3, "initialize", 200, initializeReply(R"({"protocolVersion":20250618})")), "2025-03-26"},
        {scriptedLine(4, "initialize", 200, R"({"jsonrpc":"2.0","id":4,"error":{"code":-32602,"message":"no"}})"), "2025-03-26"},
        {scriptedLine(5, "initialize", 200, R"([{"result":{"protocolVersion":"2024-11-05"}}])"), "2025-03-26"},
        {scriptedLine(6, "tools/list", 200, initializeReply(R"({"protocolVersion":"2024-11-05"})")), "2025-03-26"},
        {scriptedLine(7, "initialize", 404, initializeReply(R"({"protocolVersion":"2024-11-05"})")), "2025-03-26"},
        {scriptedLine(discarded, "initialize", 200, initializeReply(R"({"protocolVersion":"2024-11-05"})")), "2025-03-26"},
        {scriptedLine(8, "initialize", 200, initializeReply(R"({"protocolVersion":"2025-06-18\r\nX-Extra: 1"})")), "2025-03-26"},
        {scriptedLine(9, "initialize", 200, initializeReply(R"({"protocolVersion":"2025-06-18"})")), "2025-03-26"},
        {scriptedLine(10, "ping", 200, initializeReply("{}")), "2025-06-18"},
    };
    std::string input;
    for (const Step& step : steps)
        input += step.line;
    const BridgeResult result = runBridge(server.endpoint(), input);
    EXPECT_EQ(result.exitStatus, 0);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), std::size(steps));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i].header("MCP-Protocol-Version"), steps[i].expectedVersion);
    }
}

} // namespace
} // namespace quorv::test
