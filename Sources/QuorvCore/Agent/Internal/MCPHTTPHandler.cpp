#include "QuorvCore/Agent/Internal/MCPHTTPHandler.h"

#include "QuorvCore/Agent/LoopbackPeer.h"
#include "QuorvCore/Support/ASCIIText.h"
#include "QuorvCore/Support/Uuid.h"

#include <boost/asio/post.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/write.hpp>

#include <limits>
#include <unistd.h>

namespace quorv {

namespace asio = boost::asio;
namespace http = boost::beast::http;

namespace {

constexpr std::size_t kReadChunkBytes = 16384;
constexpr std::size_t kMaxHeaderBytes = 65536;
constexpr std::chrono::milliseconds kHalfCloseRecheck{20};
constexpr std::chrono::milliseconds kHalfClosedWatch{1000};

TCPEndpoint toTCPEndpoint(const asio::ip::tcp::endpoint& endpoint)
{
    return TCPEndpoint::ipv4(endpoint.address().to_v4().to_bytes(), endpoint.port());
}

// An empty 400, as HTTP servers answer a message they cannot parse.
MCPHTTPReply malformedRequestReply()
{
    return MCPHTTPReply{400, {}, {}};
}

} // namespace

MCPHTTPHandler::MCPHTTPHandler(asio::ip::tcp::socket socket, MCPConnectionHost& host,
                               std::chrono::milliseconds idleTimeout)
    : socket_(std::move(socket))
    , timer_(socket_.get_executor())
    , host_(host)
    , idleTimeout_(idleTimeout)
    , id_(makeUUID())
{
    // The body is counted here, so that too much of it is a 413 rather than a parse error.
    // (Boost 1.74 reads an absent limit as exceeded, so the limit is the largest number.)
    parser_.body_limit(std::numeric_limits<std::uint64_t>::max());
    parser_.header_limit(kMaxHeaderBytes);
}

void MCPHTTPHandler::start()
{
    if (!host_.registerConnection(id_, weak_from_this())) {
        close();
        return;
    }
    boost::system::error_code peerError;
    boost::system::error_code localError;
    const auto peer = socket_.remote_endpoint(peerError);
    const auto local = socket_.local_endpoint(localError);
    if (!peerError && !localError && peer.address().is_v4() && local.address().is_v4())
        addresses_ = {toTCPEndpoint(peer), toTCPEndpoint(local)};
    doRead();
    if (!peerIsOwnUser()) {
        refuse(MCPHTTPReply::error(403, -32600, "Forbidden: connection from another local user"));
        return;
    }
    armIdleTimer();
}

bool MCPHTTPHandler::peerIsOwnUser() const
{
    return addresses_ && loopbackPeerOwner(addresses_->first, addresses_->second) == ::geteuid();
}

// A closing client sends its end-of-stream a moment before the kernel detaches its socket
// from it, so a look a little later tells a half-close from a client that left; later looks
// notice a client that closes while it waits. With no read pending, the wait is also what
// keeps the connection alive until its reply.
void MCPHTTPHandler::watchHalfClosedPeer(std::chrono::milliseconds delay)
{
    timer_.expires_after(delay);
    timer_.async_wait([self = shared_from_this()](boost::system::error_code error) {
        if (error || self->replied_)
            return;
        if (self->peerIsOwnUser())
            self->watchHalfClosedPeer(kHalfClosedWatch);
        else
            self->close();
    });
}

void MCPHTTPHandler::armIdleTimer()
{
    timer_.expires_after(idleTimeout_);
    timer_.async_wait([self = shared_from_this()](boost::system::error_code error) {
        // A request being worked on is never closed for idleness; after the reply this is the
        // limit on draining.
        if (!error && (!self->processing_ || self->replied_))
            self->close();
    });
}

void MCPHTTPHandler::doRead()
{
    socket_.async_read_some(received_.prepare(kReadChunkBytes),
                            [self = shared_from_this()](boost::system::error_code error, std::size_t bytes) {
                                self->onRead(error, bytes);
                            });
}

void MCPHTTPHandler::onRead(boost::system::error_code error, std::size_t bytes)
{
    if (closed_)
        return;
    if (error) {
        // The end of the client's stream once its request is whole: a client that only
        // half-closed still reads its reply, so reading stops and the reply goes out. One that
        // closed its socket has left, as has any client on another error: its request is
        // cancelled and nothing is written.
        if (error == asio::error::eof && processing_ && !replied_ && peerIsOwnUser()) {
            inputEnded_ = true;
            watchHalfClosedPeer(kHalfCloseRecheck);
            return;
        }
        close();
        return;
    }
    received_.commit(bytes);
    if (processing_) {
        // A second request or the rest of a refused one: never answered.
        received_.consume(received_.size());
    } else {
        armIdleTimer();
        parseReceived();
    }
    if (!closed_)
        doRead();
}

void MCPHTTPHandler::parseReceived()
{
    while (received_.size() > 0 && !parser_.is_done()) {
        boost::beast::error_code error;
        const bool hadHeader = parser_.is_header_done();
        const std::size_t used = parser_.put(received_.data(), error);
        received_.consume(used);
        if (error == http::error::need_more)
            break;
        if (error) {
            refuse(malformedRequestReply());
            return;
        }
        // A declared length over the limit is refused before any of the body is stored.
        const auto declared = parser_.content_length();
        if ((!hadHeader && parser_.is_header_done() && declared && *declared > kMaxBodyBytes)
            || parser_.get().body().size() > kMaxBodyBytes) {
            refuse(MCPHTTPReply::error(413, MCPError(MCPError::Kind::invalidRequest, "Request body exceeds 1 MiB")));
            return;
        }
        if (used == 0)
            break;
    }
    if (parser_.is_done())
        onRequestComplete();
}

void MCPHTTPHandler::onRequestComplete()
{
    processing_ = true;
    timer_.cancel();

    const auto& message = parser_.get();
    MCPHTTPRequest request;
    request.method = std::string(message.method_string());
    request.path = std::string(message.target());
    for (const auto& field : message) {
        const auto name = field.name_string();
        auto [entry, inserted] = request.headers.try_emplace(asciiLowercased(std::string_view(name.data(), name.size())),
                                                             std::string(field.value().data(), field.value().size()));
        if (!inserted)
            entry->second.append(",").append(field.value().data(), field.value().size());
    }
    if (!message.body().empty())
        request.body = message.body();

    cancel_ = host_.handle(std::move(request),
                           [weak = weak_from_this(), executor = socket_.get_executor()](MCPHTTPReply reply) {
                               asio::post(executor, [weak, reply = std::move(reply)]() mutable {
                                   if (const auto self = weak.lock())
                                       self->send(std::move(reply));
                               });
                           });
}

void MCPHTTPHandler::refuse(MCPHTTPReply reply)
{
    processing_ = true;
    timer_.cancel();
    send(std::move(reply));
}

void MCPHTTPHandler::send(MCPHTTPReply reply)
{
    if (closed_ || writing_)
        return;
    writing_ = true;
    response_ = {};
    response_.version(11);
    response_.result(static_cast<unsigned>(reply.status));
    if (reply.status == 499)
        response_.reason("");
    for (const auto& [name, value] : reply.headers)
        response_.set(name, value);
    response_.set(http::field::content_length, std::to_string(reply.body.size()));
    response_.set(http::field::connection, "close");
    response_.set(http::field::cache_control, "no-store");
    response_.body() = std::move(reply.body);
    http::async_write(socket_, response_, [self = shared_from_this()](boost::system::error_code error, std::size_t) {
        self->onWritten(error);
    });
}

void MCPHTTPHandler::onWritten(boost::system::error_code error)
{
    if (closed_)
        return;
    if (error) {
        close();
        return;
    }
    replied_ = true;
    if (inputEnded_) {
        // Everything the client sent is read: closing cannot reset the connection.
        close();
        return;
    }
    // Half-close and drain: closing with unread input would reset the connection and could
    // destroy the reply before the client reads it.
    boost::system::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    armIdleTimer();
}

void MCPHTTPHandler::close()
{
    if (closed_)
        return;
    closed_ = true;
    if (const auto cancel = std::exchange(cancel_, nullptr))
        cancel();
    boost::system::error_code ignored;
    timer_.cancel();
    socket_.close(ignored);
    host_.removeConnection(id_);
}

} // namespace quorv
