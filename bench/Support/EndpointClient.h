// A minimal agent client for the endpoint benchmarks: one request per loopback connection,
// the reply read until the server closes it.
#pragma once

#include <string>
#include <vector>

namespace quorv::bench {

struct EndpointReply {
    // The HTTP status, 0 when the exchange failed.
    int status = 0;
    std::string body;
};

// The bytes of a JSON-RPC POST to /mcp.
std::string endpointRequest(const std::string& body);

EndpointReply exchange(int port, const std::string& bytes);

// The value at fraction p (0..1) of sorted values; 0 for none.
double percentile(const std::vector<double>& sorted, double p);

} // namespace quorv::bench
