/*
 * Lets the kernel choose a loopback port, closes that socket and starts the server on the same
 * number, trying again with a new port if the start fails.
 */
#include "EndpointPort.h"

#include <cerrno>
#include <system_error>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorv::test {

namespace {

// A port the kernel would hand out now; it may be taken again before the server binds it.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "free port");
    sockaddr_in address{};
    // The port stays zero, which asks the kernel to pick one; getsockname then reads it back.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool found = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    // Saved first because close may change errno.
    const int error = errno;
    ::close(fd);
    if (!found)
        throw std::system_error(error, std::generic_category(), "free port");
    return ntohs(address.sin_port);
}

} // namespace

int startOnFreePort(LocalMCPServer& server)
{
    for (int attempt = 0;; ++attempt) {
        const int port = freePort();
        try {
            server.start(port);
            return port;
        } catch (const std::system_error&) {
            // Counting starts at 0, so the 21st failure is passed on to the caller.
            if (attempt == 20)
                throw;
        }
    }
}

} // namespace quorv::test
