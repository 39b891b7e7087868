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

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace {

const std::string kModel = "openai-clip-vit-b32-fp16-v1";
constexpr int kStillsPerClip = 12;

int clipCount()
{
    const char* value = std::getenv("QUORV_BENCH_CLIPS");
    return value ? std::max(1, std::atoi(value)) : 100'000;
}

std::vector<float> randomUnitVector(std::mt19937& random)
{
    std::normal_distribution<float> normal;
    std::vector<float> vector(quorv::kEmbeddingDimensions);
    float norm = 0;
    for (float& value : vector) {
        value = normal(random);
        norm += value * value;
    }
    for (float& value : vector)
        value /= std::sqrt(norm);
    return vector;
}

// Search text as the metadata stage writes it: folded key/value lines of camera, lens,
// location and format details, 1 to 4 KB per clip.
std::string searchText(std::mt19937& random)
{
    static const std::vector<std::string> words = {
        "canon",     "sony",   "fujifilm", "panasonic", "ilce-7sm3", "xf 16-55mm f2.8", "h.264",  "hevc",
        "prores 422", "1920x1080", "3840x2160", "23.976 fps", "29.97", "stereo", "aac",     "lpcm",
        "beach",     "sunset", "harbour",  "mountain",  "cafe",     "plage",           "market", "street",
        "iso 800",   "f/4.0",  "1/50 s",   "slog3",     "rec709",   "latitude 43.29",  "longitude 5.37",
        "creation date 2024-06-14t19:42:07+0200", "make", "model", "software version 2.01", "timecode 01:02:03:04"};
    std::uniform_int_distribution<std::size_t> size(1024, 4096);
    std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
    const std::size_t target = size(random);
    std::string text;
    while (text.size() < target) {
        text += words[pick(random)];
        text += pick(random) % 4 == 0 ? "\n" : " ";
    }
    return text;
}

class SyntheticCatalogue {
public:
    SyntheticCatalogue()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorv-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        storage_ = pattern;
        catalogue_ = std::make_unique<quorv::Catalogue>(storage_);
        pool_ = std::make_unique<quorv::ConnectionPool>(storage_ / "catalogue.sqlite", quorv::ConnectionPool::Options{});
        std::mt19937 random(42);
        std::uniform_real_distribution<double> duration(1, 120);
        pool_->write([&](quorv::Connection& db) {
            db.execute("INSERT INTO roots(id,path,name) VALUES('R','/footage','footage')");
            for (int i = 0; i < clipCount(); ++i) {
                const std::string id = "clip-" + std::to_string(1'000'000 + i);
                const std::string folder = "shoot-" + std::to_string(i % 97);
                db.execute("INSERT INTO assets(id,rootID,relativePath,directory,identity,size,modified,lastSeen,added,"
                           "duration,width,height,codec) VALUES(?,'R',?,?,?,1000,?,'SCAN',1,?,1920,1080,'hevc')",
                           id, folder + "/C" + std::to_string(i) + (i % 3 ? ".mov" : ".mp4"), folder, id, 1.0 * i,
                           duration(random));
                db.execute("INSERT INTO jobs(assetID,revision,state,priority) VALUES(?,1,'ready',0)", id);
                db.execute("INSERT INTO details(assetID,revision,json,searchText) VALUES(?,1,'{}',?)", id,
                           searchText(random));
                for (int s = 0; s < kStillsPerClip; ++s) {
                    const std::string frame = id + "-" + std::to_string(s);
                    db.execute("INSERT INTO frames(id,assetID,ordinal,requested,actual,path) VALUES(?,?,?,0,0,?)",
                               frame, id, s, "previews/" + frame + ".jpg");
                    std::vector<float> vector = randomUnitVector(random);
                    db.execute("INSERT INTO embeddings(frameID,assetID,revision,model,vector) VALUES(?,?,1,?,?)",
                               frame, id, kModel, quorv::encodeEmbedding(vector));
                    vectors_.insert(vectors_.end(), vector.begin(), vector.end());
                }
            }
        });
        query_ = randomUnitVector(random);
    }
    ~SyntheticCatalogue()
    {
        pool_.reset();
        catalogue_.reset();
        std::filesystem::remove_all(storage_);
    }

    quorv::Catalogue& catalogue() { return *catalogue_; }
    quorv::ConnectionPool& pool() { return *pool_; }
    const std::vector<float>& query() const { return query_; }
    const std::vector<float>& vectors() const { return vectors_; }

private:
    std::filesystem::path storage_;
    std::unique_ptr<quorv::Catalogue> catalogue_;
    std::unique_ptr<quorv::ConnectionPool> pool_;
    std::vector<float> query_;
    std::vector<float> vectors_;
};

SyntheticCatalogue& shared()
{
    static SyntheticCatalogue catalogue;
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
