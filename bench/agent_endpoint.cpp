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
#include "Support/EndpointClient.h"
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


namespace {

using Clock = std::chrono::steady_clock;
using quorv::bench::endpointRequest;
using quorv::bench::exchange;

constexpr int kClients = 8;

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
                const std::string bytes = endpointRequest(body);
                if (exchange(port, bytes).status != 200)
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
        endpointRequest(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"),
        endpointRequest(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"library_stats","arguments":{}}})"),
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
                const int status = exchange(port, requests[i % 2]).status;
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
    using quorv::bench::percentile;
    std::printf("%d clients, %.1f s: %zu requests, %.0f requests/s\n", kClients, elapsed, all.size(),
                all.size() / elapsed);
    std::printf("latency ms: p50 %.3f  p90 %.3f  p99 %.3f  max %.3f\n", percentile(all, 0.50), percentile(all, 0.90),
                percentile(all, 0.99), all.empty() ? 0.0 : all.back());
    std::printf("429 replies: %ld   other failures: %ld\n", busy.load(), failed.load());
    const long searchFailures = searchLoad(seconds);
    if (searchFailures > 0)
        std::printf("failed searches: %ld\n", searchFailures);
    return failed == 0 && searchFailures == 0 ? 0 : 1;
}
