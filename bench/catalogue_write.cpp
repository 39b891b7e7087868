// Cost of the catalogue's write path: one BEGIN IMMEDIATE transaction on the writer that
// increments the change counter and commits (WAL, synchronous=NORMAL), and the same with a
// clip-sized insert, on a real catalogue file in a temporary folder.
#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Support/Uuid.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// Owns one fresh folder for the lifetime of the object. Declare it before anything that opens
// files in it: locals are destroyed in reverse order, so the catalogue and the pool are gone
// before the folder is deleted.
class TemporaryStorage {
public:
    TemporaryStorage()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorv-bench-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X's in place, hence the mutable string and
        // the copy into path_ only after it succeeds.
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TemporaryStorage() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

void incrementChangeCounter(benchmark::State& state)
{
    TemporaryStorage storage;
    // Nothing here creates tables, so the catalogue is opened first and the pool then joins it on
    // the same database file.
    quorv::Catalogue catalogue(storage.path());
    quorv::ConnectionPool pool(storage.path() / "catalogue.sqlite", {});
    for (auto _ : state)
        pool.write([](quorv::Connection& db) { quorv::bumpGeneration(db); });
    state.SetItemsProcessed(state.iterations());
}

void insertClipAndIncrement(benchmark::State& state)
{
    TemporaryStorage storage;
    quorv::Catalogue catalogue(storage.path());
    quorv::ConnectionPool pool(storage.path() / "catalogue.sqlite", {});
    // The one root that every inserted asset names; it is written before the loop, so its cost
    // stays out of the timing.
    pool.write([](quorv::Connection& db) { db.execute("INSERT INTO roots(id,path,name) VALUES('R','/footage','footage')"); });
    std::int64_t n = 0;
    for (auto _ : state) {
        const std::string id = quorv::makeUUID();
        // The counter keeps paths and identities distinct: the first pass inserts
        // folder/clip-1.mov with identity "1". It can restart with each call because the storage
        // is new too.
        const std::string path = "folder/clip-" + std::to_string(++n) + ".mov";
        pool.write([&](quorv::Connection& db) {
            db.execute("INSERT INTO assets(id,rootID,relativePath,directory,identity,size,modified,lastSeen,added) "
                       "VALUES(?,'R',?,'folder',?,1000,1.5,'SCAN',2.5)",
                       id, path, std::to_string(n));
            db.execute("INSERT INTO jobs(assetID,revision,state,priority) VALUES(?,1,'pending',0)", id);
            quorv::bumpGeneration(db);
        });
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(incrementChangeCounter);
BENCHMARK(insertClipAndIncrement);
BENCHMARK_MAIN();
