// Helpers of the agent-server tests: a server on a free loopback port, HTTP exchanges over
// libcurl and over raw sockets (for what curl will not send), and a tool that blocks until
// the test lets it go.
#pragma once

#include "EndpointPort.h"

#include "QuorvCore/Agent/LocalMCPServer.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace quorv::test {

struct HTTPResult {
    long status = 0;
    std::map<std::string, std::string> headers; // names lower-cased
    std::string body;
};

// One request through libcurl (no proxy, no "Expect: 100-continue"). `headers` are full
// header lines ("Accept: application/json"); a line "Name:" removes curl's own header.
HTTPResult curlRequest(const std::string& method, const std::string& url, const std::vector<std::string>& headers,
                       const std::string& body);

// The usual headers of an MCP client.
std::vector<std::string> mcpHeaders();

// A JSON-RPC request body.
std::string rpc(const std::string& method, const std::string& params = "{}", int id = 1);

// A POST of `body` to http://127.0.0.1:port/mcp with mcpHeaders().
HTTPResult postMCP(int port, const std::string& body);

// Sends raw bytes on a new connection, then reads until the server closes; returns
// everything read. Does not half-close its own side.
std::string rawExchange(int port, const std::string& bytes);

// A connected socket to 127.0.0.1:port (closed by the caller with ::close).
int connectTo(int port);
// Reads until end of stream or until `timeoutMs` pass without data; true on end of stream.
bool readUntilClosed(int fd, std::string& into, int timeoutMs);

// The status code of a raw HTTP response ("HTTP/1.1 413 Payload Too Large" → 413).
int statusOf(const std::string& response);

// A tool body that blocks every call until the test releases it.
class Gate {
public:
    explicit Gate(bool honourCancellation) : honourCancellation_(honourCancellation) {}

    // Blocks until released (or, when honouring cancellation, until the token stops).
    void pass(std::stop_token stop);
    // Lets `count` waiting or future calls through.
    void release(int count);
    void releaseAll() { release(1'000'000); }
    // Waits until `count` calls have entered; false after 10 s.
    bool waitEntered(int count);
    // Waits until `count` calls saw their cancellation; false after 10 s.
    bool waitCancelled(int count);
    int returned();

private:
    const bool honourCancellation_;
    // Guards the counters below.
    std::mutex mutex_;
    std::condition_variable_any changed_;
    int entered_ = 0;
    int permits_ = 0;
    int cancelled_ = 0;
    int returned_ = 0;
};

// Handlers whose library_stats tool passes through the gate and answers {"ok": true}.
MCPHandlers gatedHandlers(Gate& gate);

} // namespace quorv::test
