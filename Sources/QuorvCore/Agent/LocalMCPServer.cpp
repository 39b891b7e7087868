#include "QuorvCore/Agent/LocalMCPServer.h"

#include "QuorvCore/Agent/Internal/MCPHTTPHandler.h"
#include "QuorvCore/Agent/MCPError.h"
#include "QuorvCore/Agent/OriginRule.h"
#include "QuorvCore/Agent/QuorvMCP.h"
#include "QuorvCore/Support/SystemLog.h"
#include "QuorvCore/Support/WorkDeadline.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include <malloc.h>

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>

namespace quorv {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

constexpr int kMaxRequestsInFlight = 8;
constexpr int kListenBacklog = 32;
// How long the endpoint stays without a request before it hands freed memory back.
constexpr std::chrono::milliseconds kIdleBeforeTrim{200};

// Requests run on worker threads, each allocating from a malloc arena of its own. glibc hands
// the free memory at the top of such an arena back only when a large free finds more than the
// trim threshold there, and malloc_trim never does; left adaptive, that threshold rises to
// twice the largest mapped block ever freed (tens of megabytes), so every worker would keep
// its largest request's working memory while the endpoint rests. Pinned to a megabyte, larger
// blocks are mapped and unmapped whole, and an arena keeps at most about a megabyte free.
void returnFreedMemoryPromptly()
{
    constexpr int kThreshold = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kThreshold);
    mallopt(M_TRIM_THRESHOLD, kThreshold);
}

// Runs `action` on the loop thread and waits for it.
void runOnLoop(asio::io_context& io, const std::function<void()>& action)
{
    std::promise<void> done;
    asio::post(io, [&] {
        action();
        done.set_value();
    });
    done.get_future().wait();
}

// Failures of accept that only time (another connection closing) can cure.
bool isOutOfResources(const boost::system::error_code& error)
{
    return error == asio::error::no_descriptors || error == boost::system::errc::too_many_files_open_in_system
        || error == asio::error::no_buffer_space || error == asio::error::no_memory;
}

} // namespace

struct LocalMCPServer::Impl final : MCPConnectionHost {
    Impl(MCPHandlers handlers, Limits limits) : handlers(std::move(handlers)), limits(limits)
    {
        returnFreedMemoryPromptly();
    }

    ~Impl() override
    {
        stop();
        workers.join();
    }

    void start(std::int64_t requestedPort);
    void stop();
    void doAccept();
    void pauseAccepting(const boost::system::error_code& error);
    void trimWhenIdle();

    CancelRequest handle(MCPHTTPRequest request, ReplyHandler onReply) override;
    bool registerConnection(const std::string& id, std::weak_ptr<MCPHTTPHandler> connection) override;
    void removeConnection(const std::string& id) override;

    const MCPHandlers handlers;
    const Limits limits;

    // Serialises start and stop with each other.
    std::mutex lifecycle;
    asio::io_context io;
    std::optional<tcp::acceptor> acceptor; // touched on the loop thread once running
    asio::steady_timer acceptRetry{io};    // loop thread
    bool acceptStarved = false;            // loop thread: accepting is paused for want of descriptors
    asio::steady_timer idleTrim{io};       // loop thread
    std::thread loopThread;

    // Guards the fields below; the loop thread, the workers and callers of start/stop meet here.
    mutable std::mutex mutex;
    int port = 0;
    bool running = false;
    bool accepting = false;
    std::map<std::string, std::weak_ptr<MCPHTTPHandler>> clients;
    int activeRequests = 0;

    // Declared last so it is joined before anything the work touches goes away.
    asio::thread_pool workers{kMaxRequestsInFlight};
};

void LocalMCPServer::Impl::start(std::int64_t requestedPort)
{
    if (requestedPort < 1024 || requestedPort > 65535)
        throw MCPError(MCPError::Kind::invalidParams, "Choose a port from 1024 to 65535");
    std::lock_guard life(lifecycle);
    {
        std::lock_guard lock(mutex);
        if (running)
            return;
        port = static_cast<int>(requestedPort);
        accepting = true;
    }

    boost::system::error_code error;
    tcp::acceptor listener(io);
    const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(requestedPort));
    if (!listener.open(endpoint.protocol(), error) && !listener.set_option(tcp::acceptor::reuse_address(true), error)
        && !listener.bind(endpoint, error))
        listener.listen(kListenBacklog, error);
    if (error) {
        std::lock_guard lock(mutex);
        accepting = false;
        throw std::system_error(error.value(), std::generic_category(),
                                "Unable to listen on 127.0.0.1:" + std::to_string(requestedPort));
    }

    acceptor.emplace(std::move(listener));
    {
        std::lock_guard lock(mutex);
        running = true;
    }
    io.restart();
    doAccept();
    loopThread = std::thread([this] { io.run(); });
}

void LocalMCPServer::Impl::doAccept()
{
    acceptor->async_accept(io, [this](boost::system::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !acceptor || !acceptor->is_open())
            return;
        if (isOutOfResources(error)) {
            pauseAccepting(error);
            return;
        }
        acceptStarved = false;
        if (!error)
            std::make_shared<MCPHTTPHandler>(std::move(socket), *this, limits.idleTimeout)->start();
        doAccept();
    });
}

// Accepting again at once would fail at once and keep a core busy; the pending connection
// waits in the backlog until a descriptor is free.
void LocalMCPServer::Impl::pauseAccepting(const boost::system::error_code& error)
{
    if (!std::exchange(acceptStarved, true))
        logError("agent", "Cannot accept connections (" + error.message() + "); retrying until descriptors are free");
    acceptRetry.expires_after(limits.acceptRetryDelay);
    acceptRetry.async_wait([this](boost::system::error_code waitError) {
        if (!waitError && acceptor && acceptor->is_open())
            doAccept();
    });
}

// Free chunks amid the arenas' live memory (not the free tops, which the pinned thresholds
// bound) go back to the system once no request has run for a moment.
void LocalMCPServer::Impl::trimWhenIdle()
{
    idleTrim.expires_after(kIdleBeforeTrim);
    idleTrim.async_wait([this](boost::system::error_code error) {
        if (error)
            return;
        std::lock_guard lock(mutex);
        if (activeRequests == 0)
            asio::post(workers, [] { malloc_trim(0); });
    });
}

void LocalMCPServer::Impl::stop()
{
    std::lock_guard life(lifecycle);
    bool wasRunning = false;
    {
        std::lock_guard lock(mutex);
        accepting = false;
        wasRunning = std::exchange(running, false);
    }
    if (wasRunning) {
        runOnLoop(io, [this] {
            std::map<std::string, std::weak_ptr<MCPHTTPHandler>> open;
            {
                std::lock_guard lock(mutex);
                open.swap(clients);
            }
            for (auto& [id, connection] : open)
                if (const auto handler = connection.lock())
                    handler->close();
        });
    }
    if (handlers.stopJobs)
        handlers.stopJobs();
    if (wasRunning) {
        runOnLoop(io, [this] {
            boost::system::error_code ignored;
            acceptRetry.cancel();
            idleTrim.cancel();
            acceptStarved = false;
            acceptor->close(ignored);
            acceptor.reset();
        });
        io.stop();
        loopThread.join();
    }
}

LocalMCPServer::CancelRequest LocalMCPServer::Impl::handle(MCPHTTPRequest request, ReplyHandler onReply)
{
    using Kind = MCPError::Kind;
    const auto nothingToCancel = [] {};
    if (request.path != "/mcp") {
        onReply(MCPHTTPReply::error(404, MCPError(Kind::invalidRequest, "Unknown endpoint")));
        return nothingToCancel;
    }
    if (const std::string* origin = request.header("origin")) {
        int serverPort = 0;
        {
            std::lock_guard lock(mutex);
            serverPort = port;
        }
        if (!isOwnOrigin(*origin, serverPort)) {
            onReply(MCPHTTPReply::error(403, MCPError(Kind::invalidRequest, "Origin is not this local server")));
            return nothingToCancel;
        }
    }
    {
        std::lock_guard lock(mutex);
        if (activeRequests >= kMaxRequestsInFlight) {
            onReply(MCPHTTPReply::error(429, MCPError(Kind::invalidRequest, "busy: retry shortly")));
            return nothingToCancel;
        }
        ++activeRequests;
    }

    using Deadline = WorkDeadline<MCPHTTPReply>;
    const auto deadline = Deadline::make();
    std::stop_source stopWork;
    const auto timer = std::make_shared<asio::steady_timer>(io, limits.requestTimeout);
    deadline->setCancel([this, stopWork, timer]() mutable {
        stopWork.request_stop();
        asio::post(io, [timer] { timer->cancel(); });
    });
    deadline->install([onReply = std::move(onReply)](const Deadline::Outcome& outcome) {
        if (outcome.index() == 0)
            onReply(std::get<0>(outcome));
        else
            onReply(MCPHTTPReply::error(499, MCPError(Kind::internalError, "Request cancelled")));
    });
    timer->async_wait([deadline](boost::system::error_code error) {
        if (!error)
            deadline->finishWithValue(
                MCPHTTPReply::error(504, MCPError(Kind::internalError, "timeout: retry the request or poll its job")));
    });
    asio::post(workers, [this, request = std::move(request), deadline, token = stopWork.get_token()] {
        MCPHTTPReply reply = QuorvMCP::process(request, handlers, token);
        bool idle = false;
        {
            // The slot is free before the reply leaves, and not before the work has ended.
            std::lock_guard lock(mutex);
            idle = --activeRequests == 0;
        }
        deadline->finishWithValue(std::move(reply));
        if (idle)
            asio::post(io, [this] { trimWhenIdle(); });
    });
    return [deadline] { deadline->finishWithError(Cancelled()); };
}

bool LocalMCPServer::Impl::registerConnection(const std::string& id, std::weak_ptr<MCPHTTPHandler> connection)
{
    std::lock_guard lock(mutex);
    if (!accepting)
        return false;
    clients.emplace(id, std::move(connection));
    return true;
}

void LocalMCPServer::Impl::removeConnection(const std::string& id)
{
    std::lock_guard lock(mutex);
    clients.erase(id);
}

LocalMCPServer::LocalMCPServer(MCPHandlers handlers, Limits limits)
    : impl_(std::make_unique<Impl>(std::move(handlers), limits))
{
}

LocalMCPServer::~LocalMCPServer() = default;

void LocalMCPServer::start(std::int64_t port) { impl_->start(port); }

void LocalMCPServer::stop() { impl_->stop(); }

int LocalMCPServer::port() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->port;
}

bool LocalMCPServer::isRunning() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->running;
}

LocalMCPServer::CancelRequest LocalMCPServer::handle(MCPHTTPRequest request, ReplyHandler onReply)
{
    return impl_->handle(std::move(request), std::move(onReply));
}

} // namespace quorv
