// Throughput of the agent endpoint: eight concurrent clients, one request per connection,
// alternating tools/list (thirteen tools) and a small tools/call. Prints requests per
// second, latency percentiles and how many requests were refused with 429 (none expected:
// eight clients never exceed the eight slots). Then the same clients send visual searches to
// an endpoint over a real library with the tiny CLIP model, and the process's thread count
// is printed at rest and after that load (it must stay bounded: no thread per core for each
// thread that ran a search).
//
//   bench_agent_endpoint [seconds=5]
#include "AgentServices.h"
#include "EndpointPort.h"
#include "TestSupport/GeneratedLibrary.h"

#include "QuorvCore/Agent/LocalMCPServer.h"
#include "TestSupport/Fixtures.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClients = 8;

std::string request(const std::string& body)
{
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
           "Accept: application/json, text/event-stream\r\nMCP-Protocol-Version: 2025-06-18\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One exchange on a new connection; the reply's status, 0 when the exchange failed.
int exchange(int port, const std::string& bytes)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int status = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
        std::string reply;
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            reply.append(buffer, static_cast<std::size_t>(n));
        if (reply.size() > 12 && reply.starts_with("HTTP/1.1 "))
            status = std::stoi(reply.substr(9, 3));
    }
    ::close(fd);
    return status;
}

int threadCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// Visual searches from every client for the given time; the number of failed replies.
long searchLoad(double seconds)
{
    quorv::test::GeneratedLibrary library;
    const std::filesystem::path clip = quorv::test::testPatternClip(2.0, 160, 90, "endpoint-bench-pattern.mp4");
    for (int i = 0; i < 4; ++i)
        library.addFile(clip, fmt::format("Reel/shot-{:02}.mp4", i));
    library.scan();
    library.prepare();
    quorv::test::AgentServices services(library.catalogue(), library.modelFolder());
    services.retrieval.prepareVisual([](const quorv::VisualProgress&) {});
    quorv::LocalMCPServer server(services.handlers);
    const int port = quorv::test::startOnFreePort(server);
    const int atRest = threadCount();

    const std::string queries[] = {"a dog on the beach", "city skyline at night", "rain on a window", "a red car"};
    std::atomic<long> failed = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client)
        clients.emplace_back([&, client] {
            for (std::size_t i = client; Clock::now() < end; ++i) {
                const std::string body = fmt::format(
                    R"({{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{{"name":"search_library","arguments":{{"query":"{}","mode":"visual"}}}}}})",
                    queries[i % 4]);
                const std::string bytes = request(body);
                if (exchange(port, bytes) != 200)
                    ++failed;
            }
        });
    for (auto& client : clients)
        client.join();
    std::printf("threads: %d at rest, %d after %.0f s of visual searches from %d clients\n", atRest, threadCount(),
                seconds, kClients);
    server.stop();
    return failed;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::stod(argv[1]) : 5.0;

    quorv::MCPHandlers handlers;
    handlers.tools["library_stats"] = [](const nlohmann::json&, std::stop_token) {
        return quorv::ToolOutput{
            {{"roots", nlohmann::json::array()}, {"clips", 0}, {"inventory", 0}, {"generation", 0}}, {}};
    };
    quorv::LocalMCPServer server(handlers);
    const int port = quorv::test::startOnFreePort(server);

    const std::string requests[] = {
        request(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"),
        request(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"library_stats","arguments":{}}})"),
    };
    std::atomic<long> busy = 0;
    std::atomic<long> failed = 0;
    std::vector<std::vector<double>> latencies(kClients);
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    const auto started = Clock::now();
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client) {
        clients.emplace_back([&, client] {
            for (std::size_t i = client; Clock::now() < end; ++i) {
                const auto before = Clock::now();
                const int status = exchange(port, requests[i % 2]);
                latencies[client].push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
                if (status == 429)
                    ++busy;
                else if (status != 200)
                    ++failed;
            }
        });
    }
    for (auto& client : clients)
        client.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    server.stop();

    std::vector<double> all;
    for (const auto& list : latencies)
        all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    const auto percentile = [&](double p) {
        return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<std::size_t>(p * all.size()))];
    };
    std::printf("%d clients, %.1f s: %zu requests, %.0f requests/s\n", kClients, elapsed, all.size(),
                all.size() / elapsed);
    std::printf("latency ms: p50 %.3f  p90 %.3f  p99 %.3f  max %.3f\n", percentile(0.50), percentile(0.90),
                percentile(0.99), all.empty() ? 0.0 : all.back());
    std::printf("429 replies: %ld   other failures: %ld\n", busy.load(), failed.load());
    const long searchFailures = searchLoad(seconds);
    if (searchFailures > 0)
        std::printf("failed searches: %ld\n", searchFailures);
    return failed == 0 && searchFailures == 0 ? 0 : 1;
}
