// Metadata and visual search over a synthetic catalogue (100,000 clips by default; set
// QUORV_BENCH_CLIPS to scale), each next to its bounds measured in the same run:
//   - search pages (50 by path) and counts of three queries: a selective two-word query (one
//     clip), one word in a tenth of the clips, and two words in nearly every clip with two
//     filters; beside them the plain count that folds every row's path and text per query
//     word, and "SELECT a.id" over the same joins and condition;
//   - the visual ranking over 12 random unit embeddings per clip against a plain scan of
//     "SELECT vector FROM embeddings WHERE model=?" with the dot product, and the dot product
//     over the same vectors in memory as the physical floor;
//   - the ranking on all cores and on one, and right after the embeddings changed (reading
//     the catalogue and writing the embedding file anew);
//   - the library snapshot, and the catalogue's size by part.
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

struct Query {
    std::string text;
    quorv::SearchFilters filters;
};

const std::vector<Query>& queries()
{
    static const std::vector<Query> queries = [] {
        quorv::SearchFilters movLongerThan30;
        movLongerThan30.fileType = "mov";
        movLongerThan30.minimumDuration = 30;
        return std::vector<Query>{{"reel3 c4243.", {}}, {"reel7", {}}, {"beach sunset", movLongerThan30}};
    }();
    return queries;
}

const Query& queryOf(const benchmark::State& state)
{
    return queries().at(static_cast<std::size_t>(state.range(0)));
}

void metadataSearchPage(benchmark::State& state)
{
    auto& library = shared();
    const Query& query = queryOf(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(library.catalogue().search(query.text, query.filters, false, 50, 0));
    state.counters["hits"] = static_cast<double>(library.catalogue().searchCount(query.text, query.filters));
}

void metadataSearchCount(benchmark::State& state)
{
    auto& library = shared();
    const Query& query = queryOf(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(library.catalogue().searchCount(query.text, query.filters));
}

// The count with every query word compared to the fold of the row's path and text made per
// row, as before the folds were stored.
void metadataPlainFoldCount(benchmark::State& state)
{
    auto& library = shared();
    const Query& query = queryOf(state);
    const quorv::SearchCondition condition = quorv::Catalogue::conditions(query.filters, {});
    const std::vector<std::string> words = quorv::searchWords(query.text);
    std::string sql =
        "SELECT COUNT(*) FROM assets a JOIN jobs j ON j.assetID=a.id JOIN roots r ON r.id=a.rootID WHERE " +
        condition.text;
    for (std::size_t i = 0; i < words.size(); ++i)
        sql += " AND instr(quorv_fold(a.relativePath || ' ' || COALESCE((SELECT searchText FROM details d WHERE "
               "d.assetID=a.id AND d.revision=a.revision),'')),?)>0";
    for (auto _ : state) {
        std::int64_t count = 0;
        library.pool().read([&](quorv::Connection& db) {
            quorv::Statement statement = db.prepare(sql);
            int index = 0;
            for (const auto& argument : condition.arguments)
                std::visit([&](const auto& value) { statement.bind(++index, value); }, argument);
            for (const std::string& word : words)
                statement.bind(++index, word);
            if (statement.step())
                count = statement.row().at<std::int64_t>(0).value_or(0);
        });
        benchmark::DoNotOptimize(count);
    }
}

void metadataBoundSelectIDs(benchmark::State& state)
{
    auto& library = shared();
    const Query& query = queryOf(state);
    const quorv::SearchCondition condition = quorv::Catalogue::conditions(query.filters, query.text);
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

void librarySnapshot(benchmark::State& state)
{
    auto& library = shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(library.catalogue().snapshot());
}

// Rankings over the current embedding file (written first, as visual preparation leaves
// it), on all cores and on one. The catalogue keeps its mapping from one ranking to the next,
// as the application's does; one untimed ranking first touches the mapping's pages, whose
// first reads in a process cost several times the later ones on some virtual machines.
void rankPages(benchmark::State& state, const quorv::Catalogue& catalogue)
{
    auto& library = shared();
    catalogue.refreshEmbeddingFile(kModel);
    benchmark::DoNotOptimize(catalogue.visualSearch(library.query(), kModel, {}, 50, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(catalogue.visualSearch(library.query(), kModel, {}, 50, 0));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(library.vectors().size() / 512));
}

void visualSearchPage(benchmark::State& state)
{
    rankPages(state, shared().catalogue());
}

void visualSearchPageOneThread(benchmark::State& state)
{
    static const quorv::Catalogue oneThread(shared().storage(), [] {
        quorv::CatalogueOptions options;
        options.visualSearchThreads = 1;
        return options;
    }());
    rankPages(state, oneThread);
}

// A ranking right after the embeddings changed: it reads the catalogue and writes the file.
void visualSearchRewritingFile(benchmark::State& state)
{
    auto& library = shared();
    for (auto _ : state) {
        state.PauseTiming();
        library.pool().write([](quorv::Connection& db) {
            db.execute("UPDATE embeddings SET vector=vector WHERE rowid=1");
        });
        state.ResumeTiming();
        benchmark::DoNotOptimize(library.catalogue().visualSearch(library.query(), kModel, {}, 50, 0));
    }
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

// The catalogue's size (MB) by part: the details' search texts, the stored folds, their
// word index, the embeddings, and the whole file.
void catalogueSize(benchmark::State& state)
{
    auto& library = shared();
    const auto megabytes = [&](const std::string& condition) {
        double size = 0;
        library.pool().read([&](quorv::Connection& db) {
            size = static_cast<double>(
                       db.queryValue<std::int64_t>("SELECT SUM(pgsize) FROM dbstat WHERE " + condition).value_or(0)) /
                   (1 << 20);
        });
        return size;
    };
    for (auto _ : state) {
        state.counters["detailsMB"] = megabytes("name='details'");
        state.counters["foldsMB"] = megabytes("name='search_folds' OR name='sqlite_autoindex_search_folds_1'");
        state.counters["indexMB"] = megabytes("name LIKE 'search_index_%'");
        state.counters["embeddingsMB"] = megabytes("name LIKE '%embeddings%'");
        state.counters["totalMB"] = megabytes("1");
    }
}

BENCHMARK(metadataSearchPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(metadataSearchCount)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(metadataPlainFoldCount)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(metadataBoundSelectIDs)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(visualSearchPage)->Unit(benchmark::kMillisecond);
BENCHMARK(visualSearchPageOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(visualSearchRewritingFile)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(visualBoundVectorScan)->Unit(benchmark::kMillisecond);
BENCHMARK(visualFloorInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(librarySnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(catalogueSize)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
