/*
 * Runs a small HTTP server on one background thread. The constructor binds the listener and starts
 * serve(), which accepts connections one after another and hands each to answer(). That reads one
 * request, stores it under the mutex, asks the responder for a reply and writes it, so a slow or
 * silent reply holds up later connections. The destructor ends both loops through the shared stop
 * flag.
 */
#include "RecordingServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorv::test {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

// Binds a listening IPv4 socket on 127.0.0.1 at `port` (0 lets the system choose).
int listenOnLoopback(unsigned short port, unsigned short& boundPort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The checks short-circuit, so no call runs on a failed descriptor. getsockname() overwrites
    // the address, which is how a requested port of 0 becomes the real one.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(fd, 16) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("cannot listen on loopback");
    }
    boundPort = ntohs(address.sin_port);
    return fd;
}

} // namespace

std::optional<std::string> RecordedRequest::header(const std::string& name) const
{
    // A header that is present but empty yields an empty string, not nullopt.
    for (const auto& [field, value] : headers)
        if (::strcasecmp(field.c_str(), name.c_str()) == 0)
            return value;
    return std::nullopt;
}

RecordingServer::RecordingServer(Responder responder)
    : responder_(std::move(responder))
{
    // Listening starts before the thread does, so a client that connects right after construction
    // waits in the backlog.
    listener_ = listenOnLoopback(0, port_);
    thread_ = std::thread([this] { serve(); });
}

RecordingServer::~RecordingServer()
{
    // Set before the shutdown so that the first failed accept already finds the loop condition
    // false.
    stopping_ = true;
    // Wakes the blocked accept().
    ::shutdown(listener_, SHUT_RDWR);
    // Joining before closing keeps the descriptor valid while the thread may still use it.
    thread_.join();
    ::close(listener_);
}

std::string RecordingServer::endpoint() const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/mcp";
}

std::vector<RecordedRequest> RecordingServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void RecordingServer::serve()
{
    while (!stopping_) {
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        answer(socket);
    }
}

void RecordingServer::answer(int socket)
{
    asio::io_context context;
    // The stream owns the descriptor from here and closes it on every return path.
    tcp::socket stream(context, tcp::v4(), socket);
    boost::beast::flat_buffer buffer;
    http::request_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    boost::system::error_code error;
    http::read(stream, buffer, parser, error);
    if (error)
        return;

    const auto& request = parser.get();
    RecordedRequest recorded;
    recorded.method = std::string(request.method_string());
    recorded.target = std::string(request.target());
    for (const auto& field : request)
        recorded.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    recorded.body = request.body();
    {
        // Stored before the reply goes out, so a client holding its answer finds the request in
        // requests(). The lock ends before the responder runs, which may therefore call requests()
        // itself.
        std::lock_guard lock(mutex_);
        requests_.push_back(recorded);
    }

    CannedReply canned = responder_(recorded);
    if (canned.neverAnswer) {
        // Silent until the client gives up (closes) or the server stops.
        char byte;
        while (!stopping_) {
            // The 50 ms timeout lets the loop recheck the stop flag; extra bytes from the client
            // are read and dropped.
            pollfd entry{socket, POLLIN, 0};
            if (::poll(&entry, 1, 50) > 0 && ::recv(socket, &byte, 1, 0) <= 0)
                break;
        }
        return;
    }
    http::response<http::string_body> response(static_cast<http::status>(canned.status), 11);
    for (const auto& [field, value] : canned.headers)
        response.set(field, value);
    // Set after the canned headers, so it replaces any Connection value among them.
    response.set(http::field::connection, "close");
    response.body() = std::move(canned.body);
    response.prepare_payload();
    http::write(stream, response, error);
    stream.shutdown(tcp::socket::shutdown_both, error);
}

unsigned short unusedPort()
{
    unsigned short port = 0;
    ::close(listenOnLoopback(0, port));
    return port;
}

} // namespace quorv::test
