// Cost of the search fold on ASCII and non-ASCII text of a typical search-text size.
#include "QuorvCore/Support/Unicode.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Appends whole pieces, so a multi-byte character is never cut and the result may run past
// `bytes`: the 57-byte ASCII piece gives 36 copies, 2052 bytes. An empty piece would never end the
// loop.
std::string repeated(const std::string& piece, std::size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += piece;
    return text;
}

void foldASCII(benchmark::State& state)
{
    const std::string text = repeated("Sunset Beach 1920x1080 H.264 /Volumes/Footage/Trips/2024 ", 2048);
    for (auto _ : state)
        benchmark::DoNotOptimize(quorv::foldText(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void foldAccented(benchmark::State& state)
{
    const std::string text = repeated("\xC3\x89t\xC3\xA9 \xC3\xA0 la Plage Caf\xC3\xA9 ", 2048);
    for (auto _ : state)
        benchmark::DoNotOptimize(quorv::foldText(text));
    // Counts input bytes, not folded ones, so the rate stays comparable with foldASCII whatever
    // length folding yields.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

} // namespace

BENCHMARK(foldASCII);
BENCHMARK(foldAccented);
BENCHMARK_MAIN();
