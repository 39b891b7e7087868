// Small real catalogues for tests: a storage folder in a fresh temporary folder, a second
// pool on the same file (like another part of the process), and seeding of roots and clips
// with plain SQL.
#pragma once

#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/Database/ConnectionPool.h"
#include "TestSupport/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <string>

namespace quorv::test {

class CatalogueFolder {
public:
    std::filesystem::path storage() const { return dir_ / "Storage"; }
    std::filesystem::path databaseFile() const { return storage() / "catalogue.sqlite"; }

    // A pool on the catalogue's file, with its own writer and readers.
    std::unique_ptr<ConnectionPool> pool(ConnectionPool::Options options = {}) const
    {
        return std::make_unique<ConnectionPool>(databaseFile(), options);
    }

private:
    TempDir dir_;
};

struct ClipSeed {
    std::string id;
    std::string rootID;
    std::string relativePath;
    std::string jobState = "ready";
    std::int64_t revision = 1;
    bool available = true;
    bool removed = false;
};

// Inserts a root at /footage/<id> (available unless told otherwise) with the columns every
// schema version has.
inline void seedRoot(Connection& db, const std::string& id, bool available = true)
{
    db.execute("INSERT INTO roots(id,path,name,available) VALUES(?,?,?,?)", id, "/footage/" + id, id, available);
}

// Inserts an asset with its job, on a fully migrated catalogue.
inline void seedClip(Connection& db, const ClipSeed& clip)
{
    db.execute("INSERT INTO assets(id,rootID,relativePath,directory,identity,size,modified,revision,lastSeen,available,"
               "removed,added) VALUES(?,?,?,'','1:2',100,5.5,?,'SCAN',?,?,7.5)",
               clip.id, clip.rootID, clip.relativePath, clip.revision, clip.available, clip.removed);
    db.execute("INSERT INTO jobs(assetID,revision,state,priority) VALUES(?,?,?,0)", clip.id, clip.revision,
               clip.jobState);
}

// Runs the work in one read transaction of the pool and returns what it returns.
template <class Work>
auto readFrom(ConnectionPool& pool, Work&& work)
{
    std::optional<decltype(work(std::declval<Connection&>()))> result;
    pool.read([&](Connection& db) { result.emplace(work(db)); });
    return std::move(*result);
}

} // namespace quorv::test
