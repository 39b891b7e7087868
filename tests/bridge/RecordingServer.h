// A small loopback HTTP server for the bridge's tests: it records every request it receives
// and answers each with whatever the test's responder returns, one request per connection.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quorv::test {

struct RecordedRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers; // as received, in order
    std::string body;

    // The value of the first header of that name (compared without letter case).
    std::optional<std::string> header(const std::string& name) const;
};

struct CannedReply {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool neverAnswer = false; // hold the connection open until the client closes it or the server stops
};

class RecordingServer {
public:
    using Responder = std::function<CannedReply(const RecordedRequest&)>;

    // Listens on 127.0.0.1 at a port the system picks.
    explicit RecordingServer(Responder responder);
    ~RecordingServer();
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    unsigned short port() const { return port_; }
    // "http://127.0.0.1:<port>/mcp"
    std::string endpoint() const;
    std::vector<RecordedRequest> requests() const;

private:
    void serve();
    void answer(int socket);

    Responder responder_;
    int listener_ = -1;
    unsigned short port_ = 0;
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_;
    // Guarded by mutex_.
    std::vector<RecordedRequest> requests_;

    std::thread thread_;
};

// A loopback port on which nothing listens (bound once by the system, then released).
unsigned short unusedPort();

} // namespace quorv::test
