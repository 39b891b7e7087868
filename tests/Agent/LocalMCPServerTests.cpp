/*
 * Checks a local MCP server from start to stop, for the most part over real loopback connections.
 * Requests go out through an HTTP client, or as raw bytes where the test needs control of the
 * socket. The tests of limits hold the tool handler at a gate: they wait until the work has
 * entered, then time out, disconnect, cancel or stop the server, and finally release the work or
 * wait for its cancellation. Waiting for entry first is what makes these tests independent of
 * thread timing.
 */
#include "AgentTestSupport.h"

#include "QuorvCore/Agent/LocalMCPServer.h"
#include "QuorvCore/Agent/MCPError.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

namespace quorv {
namespace {

using namespace std::chrono_literals;
using test::HTTPResult;

// Reaches a tool handler, so with gated handlers this request stays in flight until the gate lets
// it go.
const std::string kStatsCall = test::rpc("tools/call", R"({"name":"library_stats"})");

// Throws when the body is not JSON or carries no error message, which fails the test that asked.
std::string errorMessage(const HTTPResult& result)
{
    return nlohmann::json::parse(result.body)["error"]["message"].get<std::string>();
}

// Answers the one tool with fixed empty statistics, so these tests need no catalogue.
MCPHandlers answeringHandlers()
{
    MCPHandlers handlers;
    handlers.tools["library_stats"] = [](const nlohmann::json&, std::stop_token) {
        return ToolOutput{{{"roots", nlohmann::json::array()}, {"clips", 0}, {"inventory", 0}, {"generation", 0}}, {}};
    };
    return handlers;
}

// Each extra header must bring its own line ending, because the text is put directly in front of
// Content-Length.
std::string rawPost(const std::string& body, const std::string& extraHeaders = "")
{
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nAccept: application/json\r\n"
        + extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A ping padded with spaces to exactly `size` bytes.
std::string paddedPing(std::size_t size)
{
    // JSON allows spaces after the message, so the padded body still parses. A `size` below the
    // message's own 40 bytes would cut it short instead.
    std::string body = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    body.resize(size, ' ');
    return body;
}

TEST(LocalMCPServerLifecycle, ChecksThePortAndIgnoresASecondStart)
{
    // Declared before the server because the stopJobs handler keeps a reference to it.
    std::atomic<int> jobStops = 0;
    MCPHandlers handlers = answeringHandlers();
    handlers.stopJobs = [&] { ++jobStops; };
    LocalMCPServer server(handlers);

    // 1023 and 65536 lie just outside the range. The wide type matters: 65536 narrowed to sixteen
    // bits would turn into 0 before it could be checked.
    for (const std::int64_t bad : {std::int64_t{1023}, std::int64_t{65536}, std::int64_t{0}, std::int64_t{-1}}) {
        try {
            server.start(bad);
            FAIL() << bad << " accepted";
        } catch (const MCPError& error) {
            EXPECT_STREQ(error.what(), "Invalid params: Choose a port from 1024 to 65535");
        }
    }
    // A port refused by the range check leaves no trace, neither a running server nor a stored
    // port.
    EXPECT_FALSE(server.isRunning());
    EXPECT_EQ(server.port(), 0);

    // Stopping a server that never ran still stops the agent jobs.
    server.stop();
    EXPECT_EQ(jobStops, 1);

    const int port = test::startOnFreePort(server);
    // Asks for a port other than the running one, so that a second start that took effect would
    // show in port().
    EXPECT_NO_THROW(server.start(port == 65000 ? 65001 : 65000));
    EXPECT_EQ(server.port(), port);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/mcp";
    // The accepted origin depends on the server's port. The origin of the ignored second start
    // must get 403, which shows that the start did not change the check either.
    auto withOrigin = [&](const std::string& origin) {
        auto headers = test::mcpHeaders();
        headers.push_back("Origin: " + origin);
        return test::curlRequest("POST", url, headers, test::rpc("ping")).status;
    };
    EXPECT_EQ(withOrigin("http://127.0.0.1:" + std::to_string(port)), 200);
    EXPECT_EQ(withOrigin(port == 65000 ? "http://127.0.0.1:65001" : "http://127.0.0.1:65000"), 403);

    server.stop();
    EXPECT_EQ(jobStops, 2);
    EXPECT_FALSE(server.isRunning());
    // With the listening socket gone the client cannot connect, and the helper reports that as an
    // exception rather than a status.
    EXPECT_THROW(test::postMCP(port, test::rpc("ping")), std::runtime_error);

    // A start after a stop serves again on a fresh loop.
    const int again = test::startOnFreePort(server);
    EXPECT_EQ(test::postMCP(again, test::rpc("ping")).status, 200);
}

TEST(LocalMCPServerLifecycle, AFailedBindLeavesTheServerStopped)
{
    // Occupies a port for the server to collide with. The zero port in `address` lets the kernel
    // pick a free one, getsockname reads it back, and the socket stays open and listening while
    // the server tries to bind.
    const int blocker = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(blocker, 1), 0);
    ASSERT_EQ(::getsockname(blocker, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int taken = ntohs(address.sin_port);

    LocalMCPServer server(answeringHandlers());
    // A failed bind surfaces as a system_error, which sets it apart from the MCPError of the range
    // check.
    EXPECT_THROW(server.start(taken), std::system_error);
    EXPECT_FALSE(server.isRunning());
    ::close(blocker);

    // The same object must be able to start on another port after the failure.
    const int port = test::startOnFreePort(server);
    EXPECT_EQ(test::postMCP(port, test::rpc("ping")).status, 200);
}

TEST(LocalMCPServerLifecycle, TheRangeEndsPassTheCheck)
{
    // Fixed ports may be taken by someone else; only the range check is asserted.
    for (const int port : {1024, 65535}) {
        LocalMCPServer server(answeringHandlers());
        try {
            server.start(port);
            EXPECT_TRUE(server.isRunning());
        } catch (const std::system_error&) {
            EXPECT_FALSE(server.isRunning());
        }
        // Holds in both branches: a port that passed the range check is reported even when binding
        // to it failed.
        EXPECT_EQ(server.port(), port);
    }
}

class LoopbackEndpoint : public ::testing::Test {
protected:
    void SetUp() override { port_ = test::startOnFreePort(server_); }

    std::string url(const std::string& path = "/mcp") const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    LocalMCPServer server_{answeringHandlers()};
    int port_ = 0;
};

TEST_F(LoopbackEndpoint, AnswersAndRefusesOverTheWire)
{
    const std::string p = std::to_string(port_);
    const std::string ping = test::rpc("ping");
    // Adds to the standard headers, so such a case differs from a plain ping only in what it
    // names.
    auto headers = [](std::vector<std::string> extra) {
        auto all = test::mcpHeaders();
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    struct Case {
        const char* name;
        std::string method;
        std::string path;
        std::vector<std::string> headers;
        std::string body;
        long status;
        std::string message; // of refusals
    };
    const std::string notLocal = "Invalid Request: Origin is not this local server";
    const std::vector<Case> cases = {
        {"ping", "POST", "/mcp", test::mcpHeaders(), ping, 200, ""},
        {"query", "POST", "/mcp?x", test::mcpHeaders(), ping, 404, "Invalid Request: Unknown endpoint"},
        {"capitals", "POST", "/MCP", test::mcpHeaders(), ping, 404, "Invalid Request: Unknown endpoint"},
        {"trailing slash", "POST", "/mcp/", test::mcpHeaders(), ping, 404, "Invalid Request: Unknown endpoint"},
        {"bad path before bad origin", "POST", "/x", headers({"Origin: https://evil.example"}), ping, 404,
         "Invalid Request: Unknown endpoint"},
        {"origin 127.0.0.1", "POST", "/mcp", headers({"Origin: http://127.0.0.1:" + p}), ping, 200, ""},
        {"origin localhost with slash", "POST", "/mcp", headers({"Origin: http://localhost:" + p + "/"}), ping, 200, ""},
        {"origin another port", "POST", "/mcp", headers({"Origin: http://127.0.0.1:1"}), ping, 403, notLocal},
        {"origin without port", "POST", "/mcp", headers({"Origin: http://127.0.0.1"}), ping, 403, notLocal},
        {"origin https", "POST", "/mcp", headers({"Origin: https://127.0.0.1:" + p}), ping, 403, notLocal},
        {"origin IPv6 loopback", "POST", "/mcp", headers({"Origin: http://[::1]:" + p}), ping, 403, notLocal},
        {"origin with a path", "POST", "/mcp", headers({"Origin: http://localhost:" + p + "/app"}), ping, 403, notLocal},
        {"origin with a query", "POST", "/mcp", headers({"Origin: http://localhost:" + p + "/?a"}), ping, 403, notLocal},
        {"origin with a user", "POST", "/mcp", headers({"Origin: http://me@localhost:" + p}), ping, 403, notLocal},
        {"origin in capitals", "POST", "/mcp", headers({"Origin: http://LOCALHOST:" + p}), ping, 403, notLocal},
        {"origin with leading zero", "POST", "/mcp", headers({"Origin: http://localhost:0" + p}), ping, 403, notLocal},
        {"origin null", "POST", "/mcp", headers({"Origin: null"}), ping, 403, notLocal},
        {"ORIGIN header", "POST", "/mcp", headers({"ORIGIN: null"}), ping, 403, notLocal},
        {"GET", "GET", "/mcp", test::mcpHeaders(), "", 405, "Invalid Request: Method Not Allowed"},
        {"wildcard Accept", "POST", "/mcp", {"Content-Type: application/json", "Accept: */*"}, ping, 406,
         "Invalid Request: Not Acceptable: Client must accept application/json"},
        {"two Accept headers", "POST", "/mcp",
         {"Content-Type: application/json", "Accept: text/event-stream", "Accept: application/json"}, ping, 200, ""},
        {"charset", "POST", "/mcp", {"Content-Type: application/json; charset=utf-8", "Accept: application/json"}, ping,
         200, ""},
        {"initialize with unsupported version", "POST", "/mcp", headers({"MCP-Protocol-Version: 1999-01-01"}),
         test::rpc("initialize", R"({"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}})"),
         200, ""},
        {"tools/list with unsupported version", "POST", "/mcp", headers({"MCP-Protocol-Version: 1999-01-01"}),
         test::rpc("tools/list"), 400,
         "Invalid Request: Bad Request: Unsupported protocol version: 1999-01-01. Supported: 2024-11-05, 2025-03-26, "
         "2025-06-18, 2025-11-25"},
        {"empty body", "POST", "/mcp", test::mcpHeaders(), "", 400, "Parse error: Invalid JSON: Empty request body"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HTTPResult result = test::curlRequest(c.method, url(c.path), c.headers, c.body);
        EXPECT_EQ(result.status, c.status);
        // These headers are required of refusals as much as of successes, so they are checked in
        // every case.
        EXPECT_EQ(result.headers["connection"], "close");
        EXPECT_EQ(result.headers["cache-control"], "no-store");
        EXPECT_EQ(result.headers["content-length"], std::to_string(result.body.size()));
        EXPECT_EQ(result.headers["content-type"], "application/json");
        // Successful cases leave the message empty and skip the error check.
        if (!c.message.empty()) {
            EXPECT_EQ(errorMessage(result), c.message) << result.body;
        }
        // HTTP requires a 405 response to list the allowed methods.
        if (c.status == 405) {
            EXPECT_EQ(result.headers["allow"], "POST");
        }
    }
}

TEST_F(LoopbackEndpoint, NotificationsAreAcceptedWithoutBody)
{
    // Without an id the message is a notification, which JSON-RPC leaves unanswered; 202 only
    // confirms that it arrived.
    HTTPResult result = test::postMCP(port_, R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
    EXPECT_EQ(result.status, 202);
    EXPECT_EQ(result.headers["content-length"], "0");
    EXPECT_TRUE(result.body.empty());
    EXPECT_FALSE(result.headers.contains("content-type"));
}

TEST_F(LoopbackEndpoint, BodiesAreLimitedToOneMebibyte)
{
    const std::string tooLarge = "Invalid Request: Request body exceeds 1 MiB";
    // The server may refuse while the client is still writing, and a connection reset could then
    // swallow the reply. Such a loss depends on timing, so both sizes are tried ten times.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        // 1,048,576 bytes is exactly 1024 × 1024 and still accepted; one byte more is refused.
        const std::string exact = test::rawExchange(port_, rawPost(paddedPing(1'048'576)));
        EXPECT_EQ(test::statusOf(exact), 200);
        const std::string over = test::rawExchange(port_, rawPost(paddedPing(1'048'577)));
        ASSERT_EQ(test::statusOf(over), 413);
        EXPECT_NE(over.find(tooLarge), std::string::npos);
    }

    // Chunked bodies count their decoded bytes.
    auto chunked = [](std::size_t size) {
        const std::string body = paddedPing(size);
        std::string request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                              "Accept: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
        // Splits the body into pieces of 65536 bytes, each after its length in hexadecimal, here
        // "10000". 1,048,577 bytes make 16 full chunks and one of a single byte; the zero-length
        // chunk at the end closes the body.
        for (std::size_t at = 0; at < body.size(); at += 65536) {
            const std::string chunk = body.substr(at, 65536);
            char sizeLine[32];
            std::snprintf(sizeLine, sizeof sizeLine, "%zx\r\n", chunk.size());
            request += sizeLine + chunk + "\r\n";
        }
        return request + "0\r\n\r\n";
    };
    // With the chunk lines added, this request sends more than 1 MiB, so the 200 shows that the
    // framing is not counted.
    EXPECT_EQ(test::statusOf(test::rawExchange(port_, chunked(1'048'576))), 200);
    EXPECT_EQ(test::statusOf(test::rawExchange(port_, chunked(1'048'577))), 413);
}

TEST_F(LoopbackEndpoint, OneRequestPerConnectionAndMalformedMessagesGet400)
{
    // Both requests arrive in one piece, so the second is already there when the first is
    // answered. The differing ids tell which one got the reply.
    const std::string twoPings = rawPost(test::rpc("ping", "{}", 1)) + rawPost(test::rpc("ping", "{}", 2));
    const std::string response = test::rawExchange(port_, twoPings);
    EXPECT_EQ(test::statusOf(response), 200);
    // The search starts at 1 to step over the response's own status line; a further match would be
    // a second response.
    EXPECT_EQ(response.find("HTTP/1.1", 1), std::string::npos) << response;
    EXPECT_NE(response.find(R"("id":1)"), std::string::npos);

    // This fails as HTTP, before there is any message to answer, so the 400 has no JSON body and
    // ends with the blank line after the headers.
    const std::string malformed = test::rawExchange(port_, "NOT HTTP AT ALL\r\n\r\n");
    EXPECT_EQ(test::statusOf(malformed), 400);
    EXPECT_NE(malformed.find("Content-Length: 0\r\n"), std::string::npos) << malformed;
    EXPECT_TRUE(malformed.ends_with("\r\n\r\n"));
}

TEST(LocalMCPServerLimits, EightInFlightThenBusyUntilASlotIsFree)
{
    // The gate is declared before the server, so it outlives the handlers that use it.
    test::Gate gate(false);
    LocalMCPServer server(test::gatedHandlers(gate));
    const int port = test::startOnFreePort(server);

    std::vector<std::future<HTTPResult>> admitted;
    // Each call blocks until its reply comes, so every one needs a thread of its own.
    for (int i = 0; i < 8; ++i)
        admitted.push_back(std::async(std::launch::async, [&] { return test::postMCP(port, kStatsCall); }));
    // The ninth request may be sent only when all eight slots are known to be taken; otherwise it
    // could be admitted itself.
    ASSERT_TRUE(gate.waitEntered(8));

    const HTTPResult ninth = test::postMCP(port, kStatsCall);
    EXPECT_EQ(ninth.status, 429);
    EXPECT_EQ(errorMessage(ninth), "Invalid Request: busy: retry shortly");

    // The slot is free before the reply leaves, so once a reply arrived a tenth is admitted.
    gate.release(1);
    bool oneAnswered = false;
    // Which of the eight was let through is not known, so all of them are polled, each for 10 ms
    // at a time.
    for (int wait = 0; wait < 1000 && !oneAnswered; ++wait)
        for (auto& call : admitted)
            oneAnswered = oneAnswered || call.wait_for(10ms) == std::future_status::ready;
    ASSERT_TRUE(oneAnswered);
    admitted.push_back(std::async(std::launch::async, [&] { return test::postMCP(port, kStatsCall); }));
    // The count is of entries so far: the first eight and this one. The request answered with 429
    // never reached the handler.
    EXPECT_TRUE(gate.waitEntered(9));

    // The gate must open before the replies are collected, since get() would otherwise wait for
    // work that is still held.
    gate.releaseAll();
    for (auto& call : admitted)
        EXPECT_EQ(call.get().status, 200);
}

TEST(LocalMCPServerLimits, TimedOutWorkKeepsItsSlotUntilItEnds)
{
    test::Gate gate(false); // work that cannot be interrupted
    LocalMCPServer server(test::gatedHandlers(gate), {.requestTimeout = 100ms, .idleTimeout = 15s});
    const int port = test::startOnFreePort(server);

    std::vector<std::future<HTTPResult>> calls;
    for (int i = 0; i < 8; ++i)
        calls.push_back(std::async(std::launch::async, [&] { return test::postMCP(port, kStatsCall); }));
    // The 504 replies arrive while the gate is still shut, so the clients are answered although
    // their work goes on.
    for (auto& call : calls) {
        const HTTPResult result = call.get();
        EXPECT_EQ(result.status, 504);
        EXPECT_EQ(errorMessage(result), "Internal error: timeout: retry the request or poll its job");
    }
    EXPECT_TRUE(gate.waitEntered(8));
    // No client is waiting any more, yet the request is refused: a slot belongs to the work and
    // not to the connection.
    EXPECT_EQ(test::postMCP(port, kStatsCall).status, 429);

    gate.releaseAll();
    long status = 429;
    // The slots come free only as the handlers return, a moment after the gate opens. A ping needs
    // a slot too, so 429 is retried for up to 500 rounds with 10 ms between them, and any other
    // status ends the loop.
    for (int attempt = 0; attempt < 500 && status == 429; ++attempt) {
        status = test::postMCP(port, test::rpc("ping")).status;
        if (status == 429)
            std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(status, 200);
}

TEST(LocalMCPServerLimits, IdleConnectionsCloseButNotWhileTheirRequestRuns)
{
    test::Gate gate(false);
    // The request limit is far longer than the idle limit, so a connection closed early can only
    // be the idle limit's doing.
    LocalMCPServer server(test::gatedHandlers(gate), {.requestTimeout = 30s, .idleTimeout = 100ms});
    const int port = test::startOnFreePort(server);

    const int idle = test::connectTo(port);
    std::string nothing;
    // Nothing was sent on this connection, so it must close without a single byte of reply.
    EXPECT_TRUE(test::readUntilClosed(idle, nothing, 10'000));
    EXPECT_TRUE(nothing.empty());
    ::close(idle);

    const int busy = test::connectTo(port);
    const std::string request = rawPost(kStatsCall);
    ASSERT_EQ(::send(busy, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    // The idle limit is to be tested against running work, so the pause starts only once the
    // handler has been entered.
    ASSERT_TRUE(gate.waitEntered(1));
    std::this_thread::sleep_for(500ms); // five idle limits
    gate.releaseAll();
    std::string response;
    EXPECT_TRUE(test::readUntilClosed(busy, response, 10'000));
    EXPECT_EQ(test::statusOf(response), 200);
    ::close(busy);
}

TEST(LocalMCPServerLimits, ALeavingClientCancelsItsWork)
{
    // Unlike the gates above, this one stands for work that heeds a stop request, which
    // waitCancelled then observes.
    test::Gate gate(true);
    LocalMCPServer server(test::gatedHandlers(gate));
    const int port = test::startOnFreePort(server);

    const int fd = test::connectTo(port);
    const std::string request = rawPost(kStatsCall);
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    ASSERT_TRUE(gate.waitEntered(1));
    ::close(fd);
    // The client closed its socket completely, so nobody is left to read a reply. The gate is
    // never released here, so the work can end only through cancellation.
    EXPECT_TRUE(gate.waitCancelled(1));
}

TEST(LocalMCPServerLimits, AGivenUpRequestAnswers499AndStopsItsWork)
{
    test::Gate gate(true);
    LocalMCPServer server(test::gatedHandlers(gate));
    test::startOnFreePort(server);

    // The reply may be delivered on another thread, so it is handed over through a promise.
    std::promise<MCPHTTPReply> replied;
    // Goes to handle() directly, because a client that had closed its connection could not receive
    // the 499. The returned function gives the request up.
    const auto cancel = server.handle(
        MCPHTTPRequest{"POST", {{"content-type", "application/json"}, {"accept", "application/json"}}, kStatsCall, "/mcp"},
        [&](MCPHTTPReply reply) { replied.set_value(std::move(reply)); });
    // Cancelling before this point could stop the request ahead of its handler and would not show
    // that running work is stopped.
    ASSERT_TRUE(gate.waitEntered(1));
    cancel();
    // Blocks until the callback has run, so the test would hang here if a cancelled request got no
    // reply.
    const MCPHTTPReply reply = replied.get_future().get();
    EXPECT_EQ(reply.status, 499);
    EXPECT_EQ(nlohmann::json::parse(reply.body)["error"]["message"], "Internal error: Request cancelled");
    EXPECT_TRUE(gate.waitCancelled(1));
}

TEST(LocalMCPServerLimits, StopClosesConnectionsAndCancelsTheirWork)
{
    test::Gate gate(true);
    LocalMCPServer server(test::gatedHandlers(gate));
    const int port = test::startOnFreePort(server);

    // Runs on its own thread because the exchange lasts until the connection closes, which here
    // happens only when the server stops.
    auto call = std::async(std::launch::async, [&] { return test::rawExchange(port, rawPost(kStatsCall)); });
    ASSERT_TRUE(gate.waitEntered(1));
    // The call is in flight and its gate shut, so stop() has to cancel the work itself instead of
    // waiting for it to finish.
    server.stop();
    EXPECT_TRUE(gate.waitCancelled(1));
    EXPECT_EQ(call.get(), ""); // closed without a reply
}

} // namespace
} // namespace quorv
