// Soft deletion of clips and the deferred deletion of their cache files. Removal queues the
// cache paths in cache_cleanup inside the caller's transaction; the clean-up deletes them
// outside any transaction (at opening and after each scan) and dequeues each in its own
// short write. At opening, shot stills that no shot names are deleted too.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/CachePaths.h"
#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/ShotStills.h"
#include "QuorvCore/Support/SystemLog.h"

#include <sys/stat.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

namespace quorv {

namespace {

bool entryExists(const std::filesystem::path& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// Deletes the entry (a folder with its contents; a link as a link). An entry that another
// clean-up removed meanwhile counts as deleted.
void deleteEntry(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error && entryExists(path))
        throw std::filesystem::filesystem_error("Cannot delete the cached files", path, error);
}

} // namespace

void Catalogue::revoke(const std::vector<std::string>& clipIDs, Connection& db)
{
    if (clipIDs.empty())
        return;
    for (const std::string& id : clipIDs) {
        const std::vector<std::string> shotStills = db.fetchAll(
            "SELECT framePath FROM shots WHERE clipID=? AND framePath IS NOT NULL",
            [](const Row& row) { return row.get<std::string>("framePath"); }, id);
        std::vector<std::string> paths = {"previews/" + id, "ranges/" + id};
        paths.insert(paths.end(), shotStills.begin(), shotStills.end());
        for (const std::string& path : paths)
            db.execute("INSERT OR IGNORE INTO cache_cleanup(path) VALUES(?)", path);

        db.execute("UPDATE assets SET removed=1,available=0,revision=revision+1,duration=0,width=0,height=0,"
                   "codec='',captured=NULL WHERE id=? AND removed=0",
                   id);
        db.execute("DELETE FROM frames WHERE assetID=?", id);
        db.execute("DELETE FROM details WHERE assetID=?", id);
        db.execute("DELETE FROM embeddings WHERE assetID=?", id);
        db.execute("UPDATE jobs SET state='removed',error=NULL WHERE assetID=?", id);
        db.execute("UPDATE shots SET framePath=NULL WHERE clipID=?", id);
    }
    bumpGeneration(db);
}

// An entry that cannot be deleted (or that names something outside the caches) stays queued
// and is logged, and the clean-up goes on: one undeletable folder must neither keep the
// catalogue from opening nor make every later scan fail. Database errors still end it.
void Catalogue::cleanRevokedCaches() const
{
    const std::vector<std::string> queued = read([](Connection& db) {
        return db.fetchAll("SELECT path FROM cache_cleanup",
                           [](const Row& row) { return row.get<std::string>("path"); });
    });
    for (const std::string& path : queued) {
        try {
            deleteEntry(confinedCacheEntry(storageURL_, path));
        } catch (const std::exception& error) {
            logError("catalogue", "Cannot delete queued cache path \"" + path + "\": " + error.what());
            continue;
        }
        write([&](Connection& db) { db.execute("DELETE FROM cache_cleanup WHERE path=?", path); });
    }
}

void removeUnnamedShotStills(const std::filesystem::path& storage, const std::set<std::string>& named)
{
    const auto openedAt = std::filesystem::file_time_type::clock::now();
    std::error_code error;
    std::filesystem::directory_iterator entries(storage / "shot-previews", error);
    if (error && error != std::errc::no_such_file_or_directory)
        logError("catalogue", "Cannot list the shot stills: " + error.message());
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string path = "shot-previews/" + entries->path().filename().string();
        std::error_code entryError;
        const auto status = entries->symlink_status(entryError);
        if (entryError || std::filesystem::is_directory(status) || named.contains(path))
            continue;
        try {
            const std::filesystem::path file = confinedCacheEntry(storage, path);
            if (!std::filesystem::is_symlink(status) && std::filesystem::last_write_time(file) >= openedAt)
                continue;
            deleteEntry(file);
        } catch (const std::exception& failure) {
            logError("catalogue", "Cannot delete the unused shot still \"" + path + "\": " + failure.what());
        }
    }
}

} // namespace quorv
