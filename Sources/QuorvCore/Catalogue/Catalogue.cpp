#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/Database/Migrations.h"
#include "QuorvCore/Catalogue/Database/SearchWordIndex.h"
#include "QuorvCore/Catalogue/ShotStills.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quorv {

namespace {

std::unique_ptr<ConnectionPool> openPool(const std::filesystem::path& storageURL, const CatalogueOptions& options)
{
    std::filesystem::create_directories(storageURL);
    return std::make_unique<ConnectionPool>(storageURL / "catalogue.sqlite",
                                            ConnectionPool::Options{options.busyTimeout, options.readerCount});
}

} // namespace

// Order of opening: the source-read governor first (it exists before anything touches the
// disk), then the storage folder, the pool, the migrations, the read indexes and the stored search folds, and last
// the deletion of cache files that earlier removals queued, then of shot stills that no
// shot names.
Catalogue::Catalogue(std::filesystem::path storageURL, CatalogueOptions options)
    : sourceIO_(std::make_unique<SourceIO>(options.sourceIO))
    , sourceLookup_(std::make_shared<const SourceLookup>(std::move(options.sourceProbes)))
    , storageURL_(std::move(storageURL))
    , pool_(openPool(storageURL_, options))
    , visualSearchThreads_(options.visualSearchThreads)
    , recoveryClipsPerRead_(std::max<std::size_t>(1, options.recoveryClipsPerRead))
    , searchWordStatistics_(std::make_unique<SearchWordStatistics>())
{
    pool_->withWriter([](Connection& writer) {
        applyMigrations(writer);
        ensureReadIndexes(writer);
    });
    if (!read(searchFoldsCurrent))
        pool_->write(refreshSearchFolds);
    cleanRevokedCaches();
    removeUnnamedShotStills(storageURL_, read([](Connection& db) {
        const std::vector<std::string> paths = db.fetchAll(
            "SELECT framePath FROM shots WHERE framePath IS NOT NULL",
            [](const Row& row) { return row.get<std::string>("framePath"); });
        return std::set<std::string>(paths.begin(), paths.end());
    }));
}

Catalogue::~Catalogue() = default;

std::int64_t Catalogue::generation() const
{
    return read([](Connection& db) { return readGeneration(db); });
}

} // namespace quorv
