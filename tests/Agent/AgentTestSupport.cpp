/*
 * Lets tests talk to an agent server as a client and hold one of its tool calls at a chosen point.
 * Requests go through libcurl, whose callbacks fill an HTTPResult, or over a plain socket that is
 * written and then read until the server closes. On the server's side, handlers from gatedHandlers
 * block in a Gate while the test waits on its counters and hands out permits.
 */
#include "AgentTestSupport.h"

#include "QuorvCore/Support/Cancelled.h"

#include <curl/curl.h>

#include <cctype>
#include <chrono>
#include <stdexcept>
#include <system_error>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorv::test {

namespace {


// libcurl passes size * count bytes without a closing zero, often in several pieces per response.
// Returning any other number would abort the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Runs once per header line; lines without a colon, such as the blank one at the end, are skipped.
// "Content-Type: text/html" is stored as "content-type" with the value "text/html", and a repeated
// name keeps its last value.
size_t appendHeader(char* data, size_t size, size_t count, void* target)
{
    const std::string line(data, size * count);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front())))
            value.erase(0, 1);
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
            value.pop_back();
        (*static_cast<std::map<std::string, std::string>*>(target))[name] = value;
    }
    return size * count;
}

} // namespace

HTTPResult curlRequest(const std::string& method, const std::string& url, const std::vector<std::string>& headers,
                       const std::string& body)
{
    HTTPResult result;
    CURL* curl = curl_easy_init();
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    for (const std::string& header : headers)
        list = curl_slist_append(list, header.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps a proxy set in the environment from catching the loopback requests.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method == "POST") {
        // libcurl keeps this pointer without copying, so body must stay alive until the perform
        // call returns. The explicit size lets it contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, appendHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    // Thrown only after the handle and the list are freed. An HTTP error status is not a failed
    // transfer and is returned normally.
    if (code != CURLE_OK)
        throw std::runtime_error(std::string("curl: ") + curl_easy_strerror(code));
    return result;
}

std::vector<std::string> mcpHeaders()
{
    return {"Content-Type: application/json", "Accept: application/json, text/event-stream"};
}

// Both strings are pasted in unescaped, so params must already be JSON text.
std::string rpc(const std::string& method, const std::string& params, int id)
{
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + method + R"(","params":)" + params
        + "}";
}

HTTPResult postMCP(int port, const std::string& body)
{
    return curlRequest("POST", "http://127.0.0.1:" + std::to_string(port) + "/mcp", mcpHeaders(), body);
}

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::system_error(errno, std::generic_category(), "connect");
    return fd;
}

// The timeout restarts with each piece of data, so it limits silence, not the total time. A read
// error such as a reset also counts as the end of the stream.
bool readUntilClosed(int fd, std::string& into, int timeoutMs)
{
    char buffer[65536];
    while (true) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, timeoutMs) <= 0)
            return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return true;
        into.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string rawExchange(int port, const std::string& bytes)
{
    const int fd = connectTo(port);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // Without MSG_NOSIGNAL a server that closes early would raise SIGPIPE and end the test
        // process. Here the loop just stops, and whatever was answered is still read.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    std::string response;
    readUntilClosed(fd, response, 20'000);
    ::close(fd);
    return response;
}

int statusOf(const std::string& response)
{
    // The nine characters of "HTTP/1.1 " and three digits make the minimum of 12.
    if (response.size() < 12 || !response.starts_with("HTTP/1.1 "))
        return 0;
    return std::stoi(response.substr(9, 3));
}

void Gate::pass(std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    ++entered_;
    changed_.notify_all();
    if (honourCancellation_) {
        // The wait gives false only when a stop was requested and no permit is left, so an
        // available permit wins over cancellation.
        if (!changed_.wait(lock, stop, [this] { return permits_ > 0; })) {
            ++cancelled_;
            ++returned_;
            changed_.notify_all();
            throw Cancelled();
        }
    } else {
        // The token is ignored here: a cancelled call stays blocked until a permit comes.
        changed_.wait(lock, [this] { return permits_ > 0; });
    }
    --permits_;
    ++returned_;
    changed_.notify_all();
}

// Permits add up and each passing call uses one. Blocked calls and waiting tests share the
// condition variable, so waking just one waiter could wake the wrong one.
void Gate::release(int count)
{
    std::lock_guard lock(mutex_);
    permits_ += count;
    changed_.notify_all();
}

// entered_ never falls, so count is a total since the gate was made, not the number of calls now
// inside.
bool Gate::waitEntered(int count)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return entered_ >= count; });
}

bool Gate::waitCancelled(int count)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return cancelled_ >= count; });
}

// Counts released and cancelled calls alike.
int Gate::returned()
{
    std::lock_guard lock(mutex_);
    return returned_;
}

// The handler holds a reference, so the gate must outlive the handlers and every call running in
// them.
MCPHandlers gatedHandlers(Gate& gate)
{
    MCPHandlers handlers;
    handlers.tools["library_stats"] = [&gate](const nlohmann::json&, std::stop_token stop) {
        gate.pass(stop);
        return ToolOutput{{{"ok", true}}, {}};
    };
    return handlers;
}

} // namespace quorv::test
