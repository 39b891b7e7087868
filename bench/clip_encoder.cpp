// Encoder benchmark: stills per second for CLIPEncoder::images over a clip's batch of 12
// stills (JPEG decoding, preprocessing and the image tower), queries per second for
// CLIPEncoder::text, at 1 and 2 threads, and the peak resident memory of a process that only
// loads both towers and runs them. Bounds: at least 18 stills/s on one thread and 1.8 times
// that on two; at least 60 queries/s on one thread; under 800 MB.
//
// Usage: bench_clip_encoder MODEL_FOLDER [STILL.jpg]
// Make a random ViT-B/32 model folder first with bench/make-random-clip-model.py. Each
// thread count runs in a fresh child process, so the memory figure is that child's own; the
// children hand their figures back in a file, and the last line sets them beside the bounds
// with the machine's load, which the figures depend on.
#include "QuorvCore/Search/CLIPEncoder.h"
#include "Support/MachineLoad.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBatchRuns = 6;
constexpr int kBatchSize = 12;
const std::vector<std::string> kQueries = {
    "a dog running on the beach at sunset", "city skyline at night", "aerial view of mountains, snow",
    "slow-motion close-up of a hummingbird", "two people talking in a kitchen", "rain on a window",
    "crowd at a concert with colourful lights", "a red car driving through the desert",
};

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

double peakResidentMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double processCPUMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Timing {
    double medianWallMs = 0; // what a user waits
    double meanCPUMs = 0;    // all threads together; steadier on a busy machine
};

// Median wall time and mean CPU time of the runs, after one warm-up run.
template <typename Work>
Timing measure(int runs, Work work)
{
    work(0);
    std::vector<double> times;
    const double cpuStart = processCPUMs();
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        work(run);
        times.push_back(milliseconds(Clock::now() - start));
    }
    const double cpu = (processCPUMs() - cpuStart) / runs;
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], cpu};
}

struct Figures {
    double stillsPerSecond = 0;
    double queriesPerSecond = 0;
    double peakMB = 0;
};

int runChild(const std::filesystem::path& model, const std::filesystem::path& still, int threads)
{
    quorv::CLIPEncoder encoder(model);
    const std::vector<std::filesystem::path> batch(kBatchSize, still);
    const auto loadStart = Clock::now();
    encoder.text("warm up", threads, {});
    encoder.images(batch, threads, {});
    const double loadMs = milliseconds(Clock::now() - loadStart);
    const double afterLoadMB = peakResidentMB();

    const Timing image = measure(kBatchRuns, [&](int) {
        for (const auto& result : encoder.images(batch, threads, {}))
            if (result.error)
                std::rethrow_exception(result.error);
    });
    // every query once unmeasured, so each length's products are made before timing
    for (const std::string& query : kQueries)
        encoder.text(query, threads, {});
    const Timing text = measure(static_cast<int>(kQueries.size()) * 3, [&](int run) {
        encoder.text(kQueries[static_cast<std::size_t>(run) % kQueries.size()], threads, {});
    });
    const Figures figures{kBatchSize * 1000.0 / image.medianWallMs, 1000.0 / text.medianWallMs, peakResidentMB()};
    fmt::print("threads {}: image {:.1f} stills/s ({:.1f} ms CPU per still), text {:.1f} queries/s ({:.1f} ms CPU "
               "per query), load and first runs {:.0f} ms, peak RSS {:.0f} MB after loading, {:.0f} MB at the end\n",
               threads, figures.stillsPerSecond, image.meanCPUMs / kBatchSize, figures.queriesPerSecond,
               text.meanCPUMs, loadMs, afterLoadMB, figures.peakMB);
    if (const char* result = std::getenv("QUORV_BENCH_RESULT"))
        std::ofstream(result) << figures.stillsPerSecond << ' ' << figures.queriesPerSecond << ' ' << figures.peakMB;
    return 0;
}

Figures readFigures(const std::filesystem::path& file)
{
    Figures figures;
    std::ifstream in(file);
    if (!(in >> figures.stillsPerSecond >> figures.queriesPerSecond >> figures.peakMB))
        throw std::runtime_error("a child left no figures");
    return figures;
}

int spawnWithThreads(const char* self, const std::vector<std::string>& arguments, int threads)
{
    std::vector<std::string> environment = {"QUORV_BENCH_THREADS=" + std::to_string(threads)};
    for (char** entry = environ; *entry; ++entry)
        if (!std::string(*entry).starts_with("QUORV_BENCH_THREADS="))
            environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argumentCopies(arguments);
    std::vector<char*> argv;
    for (auto& argument : argumentCopies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawn(&child, self, nullptr, nullptr, argv.data(), envp.data()) != 0)
        return 1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        fmt::print(stderr, "usage: {} MODEL_FOLDER [STILL.jpg]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path model = argv[1];
    std::filesystem::path still = argc == 3 ? std::filesystem::path(argv[2]) : model / "bench-still.jpg";
    if (argc == 2 && !std::filesystem::exists(still)) {
        const std::string command = fmt::format("ffmpeg -y -hide_banner -loglevel error -f lavfi -i testsrc2=s=960x540 "
                                                "-frames:v 1 -q:v 2 '{}'", still.string());
        if (std::system(command.c_str()) != 0)
            return 1;
    }
    if (!quorv::CLIPEncoder::available(model)) {
        fmt::print(stderr, "no model files in {}\n", model.string());
        return 1;
    }
    try {
        if (const char* threads = std::getenv("QUORV_BENCH_THREADS"))
            return runChild(model, still, std::atoi(threads));
        const std::filesystem::path result =
            std::filesystem::temp_directory_path() / fmt::format("bench-clip-encoder-{}", getpid());
        setenv("QUORV_BENCH_RESULT", result.c_str(), 1);
        std::vector<Figures> figures;
        for (int threads : {1, 2}) {
            if (spawnWithThreads("/proc/self/exe", {argv[0], model.string(), still.string()}, threads) != 0)
                return 1;
            figures.push_back(readFigures(result));
        }
        std::filesystem::remove(result);
        const double scaling = figures[1].stillsPerSecond / figures[0].stillsPerSecond;
        fmt::print("one thread: {:.1f} stills/s (bound 18), {:.1f} queries/s (bound 60); two threads: {:.2f}x the "
                   "stills of one (bound 1.8x); peak RSS {:.0f} MB (bound 800); {}\n",
                   figures[0].stillsPerSecond, figures[0].queriesPerSecond, scaling,
                   std::max(figures[0].peakMB, figures[1].peakMB), quorv::bench::machineLoad());
    } catch (const std::exception& error) {
        fmt::print(stderr, "{}\n", error.what());
        return 1;
    }
    return 0;
}
