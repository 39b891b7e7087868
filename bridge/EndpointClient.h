// The bridge's HTTP session with the agent endpoint: one libcurl handle for the life of the
// run, one POST at a time. Proxies are never used (the endpoint is on loopback), redirects are
// not followed (a 3xx is the final response), nothing is stored on disk.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quorv {

struct EndpointReply {
    enum class Outcome {
        noResponse, // the exchange failed before a complete response arrived
        rejected,   // a status outside 200 to 299, or a body over the limit
        accepted,   // a status from 200 to 299 with its complete body
    };
    Outcome outcome = Outcome::noResponse;
    std::string body; // set when accepted
};

class EndpointClient {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{60'000};
    static constexpr std::size_t kDefaultMaxReplyBytes = 64 * 1024 * 1024;

    // `url` must already be checked (isAcceptedEndpoint). `timeout` bounds a whole exchange.
    // Throws std::runtime_error when libcurl cannot create its handle.
    explicit EndpointClient(const std::string& url, std::chrono::milliseconds timeout = kDefaultTimeout,
                            std::size_t maxReplyBytes = kDefaultMaxReplyBytes);
    ~EndpointClient();
    EndpointClient(const EndpointClient&) = delete;
    EndpointClient& operator=(const EndpointClient&) = delete;

    // Posts one JSON-RPC message and waits for the whole reply.
    EndpointReply post(std::string_view body, const std::string& protocolVersion);

private:
    struct Session;
    std::unique_ptr<Session> session_;
    std::size_t maxReplyBytes_;
};

} // namespace quorv
