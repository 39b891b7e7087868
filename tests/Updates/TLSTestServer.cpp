/*
 * Runs a small HTTPS server inside the test process. One thread drives the accept loop and gives
 * each connection a worker thread of its own, which does the handshake, reads one request, records
 * it and lets the responder write the reply with blocking calls. The mutex in State protects the
 * records shared by the workers, the accept loop and the test's thread. Destruction has to stop
 * new connections and wake blocked workers before it joins them.
 */
#include "TLSTestServer.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <fmt/format.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <sys/socket.h>
#include <thread>

namespace quorv::test {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

struct TLSTestServer::State {
    asio::io_context io;
    asio::ssl::context tls{asio::ssl::context::tls_server};
    tcp::acceptor acceptor{io};
    Responder responder;
    std::thread acceptThread;

    // Guards everything below; `changed` announces each recorded request.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    std::vector<Request> requests;
    // Counts accepted TCP connections, including those whose handshake fails, so it can exceed the
    // number of recorded requests.
    std::size_t connections = 0;
    std::set<int> openSockets; // shut down on destruction so no worker stays blocked
    std::vector<std::thread> workers;

    void accept();
    void serve(tcp::socket socket);
};

namespace {

class StreamReply : public TLSTestServer::Reply {
public:
    StreamReply(asio::ssl::stream<tcp::socket>& stream, std::function<void()> stall)
        : stream_(stream), stall_(std::move(stall)) {}

    void write(std::string_view bytes) override { asio::write(stream_, asio::buffer(bytes.data(), bytes.size())); }
    void stall() override { stall_(); }

private:
    // Borrowed from serve, whose stream outlives the reply. A responder must not keep the reply
    // after it returns.
    asio::ssl::stream<tcp::socket>& stream_;
    std::function<void()> stall_;
};

} // namespace

// Handles one connection and then arms itself again. Returning early leaves the io_context without
// work, which is how its thread comes to an end.
void TLSTestServer::State::accept()
{
    acceptor.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
        if (error)
            return;
        const std::lock_guard lock(mutex);
        if (stopping)
            return;
        ++connections;
        // Must happen before the socket is moved into the worker, because a moved-from socket no
        // longer has the handle.
        openSockets.insert(socket.native_handle());
        workers.emplace_back([this, socket = std::move(socket)]() mutable { serve(std::move(socket)); });
        // Calling this with the mutex held can't deadlock, since async_accept never runs its
        // handler from within the call.
        accept();
    });
}

void TLSTestServer::State::serve(tcp::socket socket)
{
    const int handle = socket.native_handle();
    asio::ssl::stream<tcp::socket> stream(std::move(socket), tls);
    try {
        stream.handshake(asio::ssl::stream_base::server);
        boost::beast::flat_buffer buffer;
        http::request_parser<http::empty_body> parser;
        http::read(stream, buffer, parser);
        Request request{std::string(parser.get().target()), {}};
        for (const auto& field : parser.get())
            request.headers.emplace_back(field.name_string(), field.value());
        {
            // The lock covers only the recording. Holding it while the responder runs would block
            // requests() and the destructor for as long as a reply stalls.
            const std::lock_guard lock(mutex);
            requests.push_back(request);
        }
        changed.notify_all();

        StreamReply reply(stream, [this, &stream] {
            // Waiting for the client's next bytes ends when it hangs up or the server shuts down.
            char byte;
            boost::system::error_code ignored;
            // Reads below the TLS layer and takes the error as a value, so a hang-up ends the
            // stall without an exception.
            stream.next_layer().read_some(asio::buffer(&byte, 1), ignored);
        });
        responder(request, reply);
        // Done: let the client see the end and wait for it to hang up.
        stream.next_layer().shutdown(tcp::socket::shutdown_send);
        char byte;
        boost::system::error_code ignored;
        stream.next_layer().read_some(asio::buffer(&byte, 1), ignored);
    } catch (const std::exception&) {
        // The client went away or refused the handshake: both are outcomes the tests look at.
    }
    // The lock is released before the stream is destroyed, so the handle leaves the set while its
    // socket is still open. The destructor therefore can't shut down a descriptor number that has
    // since been reused.
    const std::lock_guard lock(mutex);
    openSockets.erase(handle);
}

TLSTestServer::TLSTestServer(const TestCertificate& certificate, Responder responder)
    : state_(std::make_unique<State>())
{
    state_->responder = std::move(responder);
    state_->tls.use_certificate_chain(asio::buffer(certificate.certificatePEM));
    state_->tls.use_private_key(asio::buffer(certificate.privateKeyPEM), asio::ssl::context::pem);
    const tcp::endpoint loopback(asio::ip::make_address("127.0.0.1"), 0);
    state_->acceptor.open(loopback.protocol());
    state_->acceptor.bind(loopback);
    state_->acceptor.listen();
    // Queued before the thread starts, because run() returns at once when the io_context has no
    // work.
    state_->accept();
    state_->acceptThread = std::thread([state = state_.get()] { state->io.run(); });
}

TLSTestServer::~TLSTestServer()
{
    // Closing is posted so that the acceptor is touched on its own thread. It makes the pending
    // accept finish with an error, which ends the loop.
    asio::post(state_->io, [state = state_.get()] { state->acceptor.close(); });
    std::vector<std::thread> workers;
    {
        // Setting the flag and taking the workers under one lock means no worker can be added
        // afterwards. The lock must be gone before the joins, since each worker takes it on its
        // way out.
        const std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        for (int handle : state_->openSockets)
            ::shutdown(handle, SHUT_RDWR);
        workers.swap(state_->workers);
    }
    state_->acceptThread.join();
    for (std::thread& worker : workers)
        worker.join();
}

std::string TLSTestServer::url(std::string_view path) const
{
    return fmt::format("https://127.0.0.1:{}{}", state_->acceptor.local_endpoint().port(), path);
}

std::vector<TLSTestServer::Request> TLSTestServer::requests() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::size_t TLSTestServer::connectionCount() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->connections;
}

bool TLSTestServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(state_->mutex);
    // The condition is tested before waiting, so requests that arrived earlier count and the call
    // then returns at once.
    return state_->changed.wait_for(lock, timeout, [&] { return state_->requests.size() >= count; });
}

std::string responseHead(std::string_view statusLine, const std::vector<std::string>& headers)
{
    std::string head = fmt::format("{}\r\n", statusLine);
    for (const std::string& header : headers)
        head += header + "\r\n";
    return head + "\r\n";
}

std::string chunked(std::string_view body, std::size_t chunkSize)
{
    std::string coded;
    // The body "hello" in chunks of 2 gives sizes 2, 2 and 1, then the closing zero chunk. Sizes
    // are hexadecimal, so 26 bytes are announced as 1a. An empty body yields the closing chunk
    // alone.
    for (std::size_t offset = 0; offset < body.size(); offset += chunkSize) {
        const std::string_view chunk = body.substr(offset, chunkSize);
        coded += fmt::format("{:x}\r\n", chunk.size());
        coded += chunk;
        coded += "\r\n";
    }
    return coded + "0\r\n\r\n";
}

} // namespace quorv::test
