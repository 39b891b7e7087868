// How the bridge reads its input: one message per line, what is refused before anything is
// sent, the line-length bound, and output that leaves at once.
#include "BridgeExpectations.h"
#include "BridgeProcess.h"
#include "RecordingServer.h"
#include "ScriptedEndpoint.h"

#include <gtest/gtest.h>

namespace quorv::test {
namespace {

constexpr std::size_t kMaxLine = 4'194'304;

std::string nested(std::size_t depth)
{
    return R"({"id":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

// A request line of exactly `size` bytes (line ending excluded).
std::string paddedRequest(int id, std::size_t size)
{
    const std::string head = R"({"id":)" + std::to_string(id) + R"(,"method":"ping","pad":")";
    const std::string tail = "\"}";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

TEST(BridgeLineProtocol, AnswersEachLineWithNothingListening)
{
    struct Case {
        std::string line;
        std::string expected;
    };
    const Case cases[] = {
        {R"({"jsonrpc":"2.0","id":7,"method":"ping"})" "\n", errorLine("7", -32000, kUnreachable)},
        {R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n", ""},
        {"\n", ""},
        {"\r\n", ""},
        {R"({"id":null,"method":"ping"})" "\n", errorLine("null", -32000, kUnreachable)},
        {R"({"id":"a/b","method":"ping"})" "\r\n", errorLine(R"("a\/b")", -32000, kUnreachable)},
        {R"({"id":{"z":1,"a":[1.5,true]}} )" "\t\n", errorLine(R"({"a":[1.5,true],"z":1})", -32000, kUnreachable)},
        {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])" "\n", errorLine("null", -32700, kInvalidRequest)},
        {R"({"jsonrpc":"2.0","id":1,)" "\n", errorLine("null", -32700, kInvalidRequest)},
        {"42\n", errorLine("null", -32700, kInvalidRequest)},
        {"\"text\"\n", errorLine("null", -32700, kInvalidRequest)},
        {"   \n", errorLine("null", -32700, kInvalidRequest)},
        {R"({"id":1}{"id":2})" "\n", errorLine("null", -32700, kInvalidRequest)},
        {"{\"id\":\"\xff\xfe\"}\n", errorLine("null", -32700, kInvalidRequest)},
        {R"({"id":"\ud800"})" "\n", errorLine("null", -32700, kInvalidRequest)},
        {R"({"id":1e999,"method":"ping"})" "\n", errorLine("null", -32700, kInvalidRequest)},
        {R"({"id":1e300,"method":"ping"})" "\n", errorLine("1e+300", -32000, kUnreachable)},
        {nested(511) + "\n", errorLine(std::string(511, '[') + std::string(511, ']'), -32000, kUnreachable)},
        {nested(512) + "\n", errorLine("null", -32700, kInvalidRequest)},
        {nested(1'000'000) + "\n", errorLine("null", -32700, kInvalidRequest)},
        {R"({"id":9,"method":"ping"})", errorLine("9", -32000, kUnreachable)}, // no final line feed
    };
    std::string input;
    std::string expected;
    for (const Case& c : cases) {
        input += c.line;
        expected += c.expected;
    }
    const BridgeResult result = runBridge("http://127.0.0.1:" + std::to_string(unusedPort()) + "/mcp", input);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output, expected);
}

TEST(BridgeLineProtocol, SendsLinesUpToTheBoundAndRefusesLongerOnes)
{
    RecordingServer server(scriptedReply);
    const std::string atBound = paddedRequest(1, kMaxLine);
    const std::string atBoundCRLF = paddedRequest(2, kMaxLine);
    const std::string input = atBound + "\n"
        + paddedRequest(3, kMaxLine + 1) + "\n"
        + atBoundCRLF + "\r\n"
        + paddedRequest(4, kMaxLine + 1) + "\r\n"
        + paddedRequest(5, 2 * kMaxLine) + "\n"
        + paddedRequest(6, kMaxLine) + "\r"; // unterminated, so its carriage return stays and counts
    const BridgeResult result = runBridge(server.endpoint(), input);

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.errors, "");
    const std::string refused = errorLine("null", -32700, kInvalidRequest);
    EXPECT_EQ(result.output, R"({"id":1,"jsonrpc":"2.0","result":{}})" "\n" + refused
                                 + R"({"id":2,"jsonrpc":"2.0","result":{}})" "\n" + refused + refused + refused);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].body == atBound);
    EXPECT_TRUE(requests[1].body == atBoundCRLF);
}

TEST(BridgeLineProtocol, WritesEachReplyAsSoonAsItIsReady)
{
    RecordingServer server(scriptedReply);
    BridgeProcess bridge({.endpoint = server.endpoint()});
    for (int id = 1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        bridge.send(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"ping"})" "\n");
        // The input stays open: a reply held back in a buffer would never arrive here.
        EXPECT_EQ(bridge.readLine(std::chrono::seconds(20)),
                  R"({"id":)" + std::to_string(id) + R"(,"jsonrpc":"2.0","result":{}})");
    }
    bridge.closeInput();
    const BridgeResult result = bridge.finish();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "");
}

TEST(BridgeLineProtocol, StopsQuietlyWhenItsOutputIsClosed)
{
    RecordingServer server(scriptedReply);
    BridgeProcess bridge({.endpoint = server.endpoint(), .closeOutput = true});
    for (int id = 1; id <= 3; ++id)
        bridge.send(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"ping"})" "\n");
    bridge.closeInput();
    const BridgeResult result = bridge.finish();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.errors, "");
    // The first failed write ends the run: no further message is relayed.
    EXPECT_EQ(server.requests().size(), 1u);
}

} // namespace
} // namespace quorv::test
