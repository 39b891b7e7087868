// The agent endpoint over a real catalogue, from raw bytes: each input is sent on a new
// loopback connection (then half-closed), so it goes through the peer check, Beast's request
// parser, the limits, the transport's checks and the tool handlers. Whatever comes back is
// nothing (an incomplete request) or one HTTP/1.1 reply.
#include "EndpointPort.h"
#include "FuzzInput.h"
#include "FuzzLibrary.h"

#include "QuorvCore/Agent/LocalMCPServer.h"

#include <cstdio>
#include <cstdlib>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

struct Endpoint {
    Endpoint() : server(library.services().handlers, {.requestTimeout = 10s, .idleTimeout = 10s}) {}

    quorv::fuzz::FuzzLibrary library;
    quorv::LocalMCPServer server;
    int port = quorv::test::startOnFreePort(server);
};

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("fuzz endpoint connection");
        std::abort();
    }
    return fd;
}

// Whether part of what was sent is not yet acknowledged by the server's kernel: a loopback
// segment lost on a loaded machine waits for its retransmission (seconds, backing off), and
// that delay is the kernel's, not the endpoint's.
bool stillInTransit(int fd)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 && info.tcpi_unacked > 0;
}

// Sends what the server takes (it may refuse early and close) and reads the reply meanwhile.
std::string exchange(int fd, std::string_view bytes)
{
    std::string reply;
    bool sending = true;
    char buffer[65536];
    while (true) {
        if (sending && bytes.empty()) {
            ::shutdown(fd, SHUT_WR);
            sending = false;
        }
        pollfd ready{fd, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
        if (::poll(&ready, 1, 30'000) <= 0 && !stillInTransit(fd))
            std::abort(); // the server took everything and neither answered nor closed
        if (ready.revents & POLLIN) {
            const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
            if (count <= 0)
                return reply;
            reply.append(buffer, static_cast<std::size_t>(count));
        } else if (sending && (ready.revents & POLLOUT)) {
            const ssize_t count = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (count < 0)
                sending = false; // the server closed its side
            else
                bytes.remove_prefix(static_cast<std::size_t>(count));
        } else if (ready.revents & (POLLERR | POLLHUP)) {
            return reply;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Endpoint endpoint;
    const int fd = connectTo(endpoint.port);
    const std::string reply = exchange(fd, quorv::fuzz::text(data, size));
    // The server closes first, so each exchange would leave a TIME_WAIT entry on its port,
    // thousands a minute at the fuzzer's pace; resetting ends the pair at once.
    const linger reset{.l_onoff = 1, .l_linger = 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
    if (!reply.empty() && !reply.starts_with("HTTP/1.1 "))
        std::abort();
    return 0;
}
