// Visual preparation of 300 clips of 12 stills each with the tiny CLIP model of the shared
// reference data: wall and CPU time of a run on one thread and of a run on every core.
// Bound: the run on every core uses at most 1.3 times the CPU time of the one-thread run.
//
// Usage: bench_visual_preparation [clips=300]
#include "PreparedLibrary.h"

#include "QuorvCore/Search/RetrievalService.h"
#include "Support/MachineLoad.h"

#include <fmt/format.h>

#include <chrono>
#include <string>
#include <thread>

#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

double processCPUSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Run {
    double wallSeconds = 0;
    double cpuSeconds = 0;
};

Run prepare(int clips, int threads)
{
    quorv::test::PreparedLibrary library;
    library.addRoot("root");
    const std::vector<double> times = {0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5, 11.5};
    for (int clip = 0; clip < clips; ++clip)
        library.addClip(fmt::format("clip-{:04}", clip), "root", 12.0, times);
    quorv::RetrievalOptions options = library.options();
    options.preparationThreads = threads;
    quorv::RetrievalService service(library.catalogue(), options);

    const double cpuBefore = processCPUSeconds();
    const auto start = Clock::now();
    quorv::VisualProgress last;
    service.prepareVisual([&](const quorv::VisualProgress& progress) { last = progress; });
    const Run run{std::chrono::duration<double>(Clock::now() - start).count(), processCPUSeconds() - cpuBefore};
    if (last.completed != last.total || last.failures != 0)
        throw std::runtime_error(fmt::format("prepared {} of {} stills, {} failures", last.completed, last.total,
                                             last.failures));
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    const int clips = argc > 1 ? std::stoi(argv[1]) : 300;
    const int cores = static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
    try {
        const Run one = prepare(clips, 1);
        const Run all = prepare(clips, cores);
        fmt::print("{} clips, {} stills: 1 thread {:.2f} s wall, {:.2f} s CPU; {} threads {:.2f} s wall, {:.2f} s CPU "
                   "({:.2f}x the CPU time of one thread, bound 1.3x); {}\n",
                   clips, clips * 12, one.wallSeconds, one.cpuSeconds, cores, all.wallSeconds, all.cpuSeconds,
                   all.cpuSeconds / one.cpuSeconds, quorv::bench::machineLoad());
    } catch (const std::exception& error) {
        fmt::print(stderr, "{}\n", error.what());
        return 1;
    }
    return 0;
}
