// search_library through the agent endpoint over the synthetic library (100,000 clips by
// default; QUORV_BENCH_CLIPS to scale), with the tiny CLIP model:
//   - one agent's metadata calls with the selective two-word query, one after another;
//   - eight agents at once with the same query (p50, p99);
//   - the process's anonymous resident memory (RssAnon) at rest, before and after 1,000
//     mixed searches (selective, one word in a tenth of the clips, broad, and visual).
// Every reply must be a result, not an error.
//
//   bench_agent_search_library [calls per agent=50]
#include "AgentServices.h"
#include "EndpointPort.h"
#include "Support/EndpointClient.h"
#include "Support/SyntheticCatalogue.h"

#include "QuorvCore/Agent/LocalMCPServer.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/TempDir.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>

namespace {

using Clock = std::chrono::steady_clock;
using quorv::bench::percentile;

constexpr int kAgents = 8;
constexpr int kMixedSearches = 1'000;

std::string searchCall(const std::string& query, const std::string& mode)
{
    return quorv::bench::endpointRequest(fmt::format(
        R"({{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{{"name":"search_library","arguments":{{"query":"{}","mode":"{}"}}}}}})",
        query, mode));
}

const std::string kSelective = searchCall("reel3 c4243.", "metadata");

// One call's latency in ms; counts a failed exchange or a tool error, and prints the first.
double timedCall(int port, const std::string& call, std::atomic<long>& failures)
{
    const auto before = Clock::now();
    const quorv::bench::EndpointReply reply = quorv::bench::exchange(port, call);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
    if (reply.status != 200 || reply.body.find("\"isError\":true") != std::string::npos
        || reply.body.find("\"error\"") != std::string::npos) {
        if (failures++ == 0)
            std::fprintf(stderr, "first failed call: status %d, %.300s\n", reply.status, reply.body.c_str());
    }
    return ms;
}

// Latencies of `agents` clients each sending `calls` selective searches at once, sorted.
std::vector<double> selectiveLoad(int port, int agents, int calls, std::atomic<long>& failures)
{
    std::vector<std::vector<double>> perAgent(static_cast<std::size_t>(agents));
    std::vector<std::thread> clients;
    for (int agent = 0; agent < agents; ++agent)
        clients.emplace_back([&, agent] {
            for (int i = 0; i < calls; ++i)
                perAgent[static_cast<std::size_t>(agent)].push_back(timedCall(port, kSelective, failures));
        });
    for (std::thread& client : clients)
        client.join();
    std::vector<double> all;
    for (const auto& list : perAgent)
        all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    return all;
}

long rssAnonKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("RssAnon:"))
            return std::stol(line.substr(8));
    return -1;
}

void printLatencies(const char* label, const std::vector<double>& sorted)
{
    std::printf("%s: %zu calls, ms p50 %.2f  p99 %.2f  max %.2f\n", label, sorted.size(), percentile(sorted, 0.50),
                percentile(sorted, 0.99), sorted.empty() ? 0.0 : sorted.back());
}

} // namespace

int main(int argc, char** argv)
{
    const int calls = argc > 1 ? std::stoi(argv[1]) : 50;

    quorv::test::TempDir modelDir;
    for (const char* file : {"tiny/ImageEncoder.safetensors", "tiny/TextEncoder.safetensors", "vocab.json", "merges.txt"})
        std::filesystem::create_symlink(quorv::test::sharedPath("clip") / file,
                                        modelDir / std::filesystem::path(file).filename());
    quorv::bench::SyntheticCatalogue library({});
    quorv::test::AgentServices services(library.catalogue(), modelDir.path());
    quorv::LocalMCPServer server(services.handlers);
    const int port = quorv::test::startOnFreePort(server);
    std::printf("%d clips\n", quorv::bench::SyntheticCatalogue::defaultClipCount());

    std::atomic<long> failures = 0;
    timedCall(port, kSelective, failures); // warms the statement caches
    printLatencies("one agent, selective metadata query", selectiveLoad(port, 1, calls, failures));
    printLatencies("eight agents at once, selective metadata query", selectiveLoad(port, kAgents, calls, failures));

    malloc_trim(0);
    const long before = rssAnonKiB();
    const std::string mixed[] = {kSelective, searchCall("reel7", "metadata"), searchCall("beach sunset", "metadata"),
                                 searchCall("a dog on the beach", "visual")};
    std::vector<double> mixedLatencies;
    for (int i = 0; i < kMixedSearches; ++i)
        mixedLatencies.push_back(timedCall(port, mixed[i % 4], failures));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::sort(mixedLatencies.begin(), mixedLatencies.end());
    printLatencies("mixed searches", mixedLatencies);
    std::printf("RssAnon at rest: %.1f MB before, %.1f MB after %d mixed searches\n", before / 1024.0,
                rssAnonKiB() / 1024.0, kMixedSearches);
    std::printf("failed calls: %ld\n", failures.load());
    server.stop();
    return failures == 0 ? 0 : 1;
}
