// Metadata and visual search over a synthetic catalogue (100,000 clips by default; set
// QUORV_BENCH_CLIPS to scale), each next to its bound measured in the same run:
//   - a search page (two words, two filters) and its count against "SELECT a.id" over the
//     same joins and the same condition text;
//   - the visual ranking over 12 random unit embeddings per clip against a plain scan of
//     "SELECT vector FROM embeddings WHERE model=?" with the dot product, and the dot product
//     over the same vectors in memory as the physical floor.
#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/SearchCondition.h"
#include "QuorvCore/Records/EmbeddingVector.h"
#include "Support/SyntheticCatalogue.h"

#include <benchmark/benchmark.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using quorv::bench::SyntheticCatalogue;

const std::string& kModel = SyntheticCatalogue::kModel;

SyntheticCatalogue& shared()
{
    static SyntheticCatalogue catalogue(SyntheticCatalogue::Options{.keepVectors = true});
    return catalogue;
}

const std::string kQuery = "beach sunset";

quorv::SearchFilters pageFilters()
{
    quorv::SearchFilters filters;
    filters.fileType = "mov";
    filters.minimumDuration = 30;
    return filters;
}

void metadataSearchPage(benchmark::State& state)
{
    auto& library = shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(library.catalogue().search(kQuery, pageFilters(), false, 50, 0));
}

void metadataSearchCount(benchmark::State& state)
{
    auto& library = shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(library.catalogue().searchCount(kQuery, pageFilters()));
}

void metadataBoundSelectIDs(benchmark::State& state)
{
    auto& library = shared();
    const quorv::SearchCondition condition = quorv::Catalogue::conditions(pageFilters(), kQuery);
    const std::string sql =
        "SELECT a.id FROM assets a JOIN jobs j ON j.assetID=a.id JOIN roots r ON r.id=a.rootID WHERE " + condition.text;
    for (auto _ : state) {
        std::int64_t rows = 0;
        library.pool().read([&](quorv::Connection& db) {
            quorv::Statement statement = db.prepare(sql);
            int index = 0;
            for (const auto& argument : condition.arguments)
                std::visit([&](const auto& value) { statement.bind(++index, value); }, argument);
            while (statement.step())
                ++rows;
        });
        benchmark::DoNotOptimize(rows);
    }
}

void visualSearchPage(benchmark::State& state)
{
    auto& library = shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(library.catalogue().visualSearch(library.query(), kModel, {}, 50, 0));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(library.vectors().size() / 512));
}

void visualBoundVectorScan(benchmark::State& state)
{
    auto& library = shared();
    const std::span<const float, quorv::kEmbeddingDimensions> query(library.query().data(), 512);
    for (auto _ : state) {
        float best = -1;
        library.pool().read([&](quorv::Connection& db) {
            quorv::Statement statement = db.prepare("SELECT vector FROM embeddings WHERE model=?");
            statement.bind(1, kModel);
            while (statement.step()) {
                const auto blob = statement.row().bytes(0);
                best = std::max(best, quorv::embeddingSimilarity(blob.first<quorv::kEmbeddingBlobSize>(), query));
            }
        });
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(library.vectors().size() / 512));
}

void visualFloorInMemory(benchmark::State& state)
{
    auto& library = shared();
    const std::vector<float>& vectors = library.vectors();
    const std::vector<float>& query = library.query();
    for (auto _ : state) {
        float best = -1;
        for (std::size_t start = 0; start < vectors.size(); start += 512) {
            float sum = 0;
            for (std::size_t i = 0; i < 512; ++i)
                sum += vectors[start + i] * query[i];
            best = std::max(best, sum);
        }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(vectors.size() / 512));
}

} // namespace

BENCHMARK(metadataSearchPage)->Unit(benchmark::kMillisecond);
BENCHMARK(metadataSearchCount)->Unit(benchmark::kMillisecond);
BENCHMARK(metadataBoundSelectIDs)->Unit(benchmark::kMillisecond);
BENCHMARK(visualSearchPage)->Unit(benchmark::kMillisecond);
BENCHMARK(visualBoundVectorScan)->Unit(benchmark::kMillisecond);
BENCHMARK(visualFloorInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
