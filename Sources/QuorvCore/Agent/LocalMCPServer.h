// The agent endpoint: MCP over HTTP/1.1 on 127.0.0.1, one request per connection.
//
// One event-loop thread owns the listener and every connection; admitted requests run on a
// pool of eight workers, each raced against the request time-out. Refusals, in order:
// target other than "/mcp" 404, a foreign Origin 403, eight requests in flight 429; a body
// over 1 MiB 413; no reply in time 504 (the slot stays taken until the work really ends).
// Connections from another local user are refused with 403 before anything is read. When
// no file descriptor is left for a new connection, accepting pauses briefly instead of
// spinning, and the episode is logged once.
#pragma once

#include "QuorvCore/Agent/MCPHTTPMessage.h"
#include "QuorvCore/Agent/MCPHandlers.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace quorv {

struct LocalMCPServerLimits {
    std::chrono::milliseconds requestTimeout{30'000};
    std::chrono::milliseconds idleTimeout{15'000}; // without a received byte, while no request runs
    // Pause of the accept loop while the process or the system is out of file descriptors.
    std::chrono::milliseconds acceptRetryDelay{100};
};

class LocalMCPServer {
public:
    using Limits = LocalMCPServerLimits;
    using ReplyHandler = std::function<void(MCPHTTPReply)>;
    // Gives up on a request: its reply becomes 499 and its work is asked to stop.
    using CancelRequest = std::function<void()>;

    explicit LocalMCPServer(MCPHandlers handlers, Limits limits = {});
    // Stops, then waits for running work to return.
    ~LocalMCPServer();
    LocalMCPServer(const LocalMCPServer&) = delete;
    LocalMCPServer& operator=(const LocalMCPServer&) = delete;

    // Listens on 127.0.0.1:port (backlog 32, SO_REUSEADDR) and returns once listening. A
    // start while running changes nothing, not even the port. Throws MCPError invalidParams
    // for a port outside 1024…65535 and std::system_error when the bind fails (the server
    // then stays stopped).
    void start(std::int64_t port);

    // Stops accepting, closes every connection (their requests are cancelled and never
    // answered), stops the agent jobs, closes the listener and ends the event loop. Does not
    // wait for work that is still running. Also cancels the agent jobs when never started.
    void stop();

    // The port of the last start that began listening or tried to; 0 before any.
    int port() const;
    bool isRunning() const;

    // Runs one complete request: the path, Origin and admission checks, then the work under
    // the time-out. `onReply` is called exactly once, from any thread. Used by connections.
    CancelRequest handle(MCPHTTPRequest request, ReplyHandler onReply);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace quorv
