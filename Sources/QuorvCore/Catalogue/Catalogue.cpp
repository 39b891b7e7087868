#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/Database/Migrations.h"

#include <utility>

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
// disk), then the storage folder, the pool and the migrations, and last the deletion of
// cache files that earlier removals queued, then of shot stills that no shot names.
Catalogue::Catalogue(std::filesystem::path storageURL, CatalogueOptions options)
    : sourceIO_(std::make_unique<SourceIO>(options.sourceIO))
    , sourceLookup_(std::make_shared<const SourceLookup>(std::move(options.sourceProbes)))
    , storageURL_(std::move(storageURL))
    , pool_(openPool(storageURL_, options))
{
    pool_->withWriter([](Connection& writer) { applyMigrations(writer); });
    cleanRevokedCaches();
    removeUnnamedShotStills();
}

Catalogue::~Catalogue() = default;

std::int64_t Catalogue::generation() const
{
    return read([](Connection& db) { return readGeneration(db); });
}

} // namespace quorv
