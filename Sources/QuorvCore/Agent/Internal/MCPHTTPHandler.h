// One accepted connection of the agent endpoint, private to LocalMCPServer. It lives on
// the event-loop thread only: it checks the peer's user, assembles one HTTP request (body
// counted against 1 MiB as it arrives, chunked or not), hands it to the server, keeps a read
// pending to notice the client leaving (which cancels the work; a client that only
// half-closed after its request still gets the reply), writes the one reply and
// closes. After a reply it shuts its sending side and drains what the client still sends,
// so unread request bytes never turn the close into a reset that loses the reply.
#pragma once

#include "QuorvCore/Agent/LocalMCPServer.h"
#include "QuorvCore/Agent/LoopbackPeer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace quorv {

// What a connection needs of its server.
class MCPConnectionHost {
public:
    virtual ~MCPConnectionHost() = default;
    virtual LocalMCPServer::CancelRequest handle(MCPHTTPRequest request, LocalMCPServer::ReplyHandler onReply) = 0;
    // Keeps the connection until it leaves; false when the server no longer accepts.
    virtual bool registerConnection(const std::string& id, std::weak_ptr<class MCPHTTPHandler> connection) = 0;
    virtual void removeConnection(const std::string& id) = 0;
};

class MCPHTTPHandler : public std::enable_shared_from_this<MCPHTTPHandler> {
public:
    static constexpr std::size_t kMaxBodyBytes = 1'048'576;

    MCPHTTPHandler(boost::asio::ip::tcp::socket socket, MCPConnectionHost& host, std::chrono::milliseconds idleTimeout);

    // Starts serving: the peer check, then reading. Call once, on the loop thread.
    void start();
    // Closes at once; a request in progress is cancelled and gets no reply. Loop thread only.
    void close();

private:
    void doRead();
    void onRead(boost::system::error_code error, std::size_t bytes);
    void parseReceived();
    void onRequestComplete();
    // Whether the client's end of the connection is still open and belongs to this user.
    bool peerIsOwnUser() const;
    // While a half-closed client waits for its reply: closes (cancelling the request) once
    // its socket is gone, looking first after `delay`.
    void watchHalfClosedPeer(std::chrono::milliseconds delay);
    void armIdleTimer();
    void refuse(MCPHTTPReply reply);
    void send(MCPHTTPReply reply);
    void onWritten(boost::system::error_code error);

    boost::asio::ip::tcp::socket socket_;
    boost::asio::steady_timer timer_; // read-idle limit, then the drain limit after a reply
    MCPConnectionHost& host_;
    std::chrono::milliseconds idleTimeout_;
    std::string id_;
    std::optional<std::pair<TCPEndpoint, TCPEndpoint>> addresses_; // the client's, then ours
    boost::beast::flat_buffer received_;
    boost::beast::http::request_parser<boost::beast::http::string_body> parser_;
    boost::beast::http::response<boost::beast::http::string_body> response_;
    bool processing_ = false; // set once a request is complete or refused; one request per connection
    bool writing_ = false;    // the one reply is being written
    bool replied_ = false;    // the reply is written: everything still read is drained
    bool inputEnded_ = false; // the client half-closed after its request: nothing is left to read
    bool closed_ = false;
    LocalMCPServer::CancelRequest cancel_;
};

} // namespace quorv
