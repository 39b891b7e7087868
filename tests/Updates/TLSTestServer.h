// A TLS server on 127.0.0.1 (port chosen by the system) for transport tests. Each
// connection's request is recorded, then the test's responder writes the reply byte for
// byte, so it can announce false lengths, chunk bodies, redirect or fall silent.
#pragma once

#include "TestCertificates.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorv::test {

class TLSTestServer {
public:
    struct Request {
        std::string target;
        std::vector<std::pair<std::string, std::string>> headers; // in the order received
    };

    // The reply side of one connection, handed to the responder.
    class Reply {
    public:
        virtual ~Reply() = default;
        // Throws when the client has gone.
        virtual void write(std::string_view bytes) = 0;
        // Falls silent until the server shuts down or the client hangs up.
        virtual void stall() = 0;
    };

    using Responder = std::function<void(const Request&, Reply&)>;

    TLSTestServer(const TestCertificate& certificate, Responder responder);
    ~TLSTestServer();
    TLSTestServer(const TLSTestServer&) = delete;
    TLSTestServer& operator=(const TLSTestServer&) = delete;

    // "https://127.0.0.1:<port>" followed by the path.
    std::string url(std::string_view path) const;

    std::vector<Request> requests() const;
    std::size_t connectionCount() const;

    // True once `count` requests have arrived; false when the time runs out first.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// An HTTP/1.1 response head with the given status line and headers, ending in the empty line.
std::string responseHead(std::string_view statusLine, const std::vector<std::string>& headers);

// The body in chunked transfer coding, in chunks of at most `chunkSize` bytes.
std::string chunked(std::string_view body, std::size_t chunkSize);

} // namespace quorv::test
