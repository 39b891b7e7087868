/*
 * Sends ready-made request bytes over a fresh IPv4 loopback connection, reads to the end of the
 * stream and splits the reply into status and body. endpointRequest() builds such bytes, and
 * percentile() picks a figure from latencies the caller has already sorted. Calls share no state,
 * so several client threads can run exchange() at once.
 */
#include "Support/EndpointClient.h"

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorv::bench {

std::string endpointRequest(const std::string& body)
{
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
           "Accept: application/json, text/event-stream\r\nMCP-Protocol-Version: 2025-06-18\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

EndpointReply exchange(int port, const std::string& bytes)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EndpointReply reply;
    // A send that takes only part of the bytes counts as a failed exchange and leaves status 0.
    // MSG_NOSIGNAL turns a connection closed by the peer into an error return, where SIGPIPE would
    // end the process.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
        std::string text;
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        // In "HTTP/1.1 200 OK" the nine-character prefix puts the status digits at positions 9 to
        // 11.
        if (text.size() > 12 && text.starts_with("HTTP/1.1 ")) {
            reply.status = std::stoi(text.substr(9, 3));
            if (const std::size_t end = text.find("\r\n\r\n"); end != std::string::npos)
                reply.body = text.substr(end + 4);
        }
    }
    ::close(fd);
    return reply;
}

double percentile(const std::vector<double>& sorted, double p)
{
    // The index is cut to a whole number and capped at the last value: of 10 values, p 0.5 takes
    // index 5, and p 1.0 gives 10, capped to 9.
    return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * sorted.size()))];
}

} // namespace quorv::bench
