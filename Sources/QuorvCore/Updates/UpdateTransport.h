// The one network operation of an update check: a GET request in, the response out. The
// check is handed a transport so it can run over any source of responses; the default
// one is CurlUpdateTransport.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace quorv {

// The largest manifest a check accepts; a transport may refuse a larger one early.
inline constexpr std::size_t kMaximumManifestBytes = 1'048'576;

// One GET request without a body. It always goes to the server: transports keep no cache.
struct UpdateRequest {
    std::string url;
    std::chrono::milliseconds timeout{20'000}; // the whole exchange, from connecting to the last byte
    std::vector<std::pair<std::string, std::string>> headers; // sent as given, replacing any default of the same name
};

struct UpdateResponse {
    long status = 0;
    std::optional<std::string> finalURL; // the URL the response came from; none when unknown
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// Takes a request and returns the response, or throws: UpdateTransportError for network,
// TLS and time-out failures, Cancelled when the token is triggered, UpdateFailure where
// the transport applies a check of its own. Must be safe to call from any thread.
using UpdateTransport = std::function<UpdateResponse(const UpdateRequest&, std::stop_token)>;

// A failure of the network exchange itself; what() is the network library's own message.
class UpdateTransportError : public std::runtime_error {
public:
    enum class Code {
        timedOut,   // the request's time limit passed
        tls,        // the secure connection failed (certificate not trusted, handshake)
        connection, // the host could not be resolved or reached, or the connection broke
        other,      // any other failure (an unsupported scheme included)
    };

    UpdateTransportError(Code code, const std::string& message) : std::runtime_error(message), code_(code) {}

    Code code() const noexcept { return code_; }

private:
    Code code_;
};

} // namespace quorv
