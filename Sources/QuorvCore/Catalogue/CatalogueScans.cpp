// Scans and reconciliation: one listing of one root, recorded folder by folder and file by
// file. A file is matched to its clip by identity first (so moves and renames keep the clip),
// then by path; changed content or a returning clip gets a new revision and goes back to the
// start of preparation. A complete scan retires what it did not see.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/Database/SearchWordIndex.h"
#include "QuorvCore/Support/Time.h"
#include "QuorvCore/Support/Uuid.h"

#include <nlohmann/json.hpp>

namespace quorv {

namespace {

// The clip row a file is matched to, with the columns reconciliation compares.
struct StoredAsset {
    std::string id;
    std::string relativePath;
    std::string identity;
    // Size, modification time and identity together decide whether the content counts as changed;
    // the path has no part in it.
    std::int64_t size = 0;
    double modified = 0;
    bool available = false;
    bool removed = false;
};

StoredAsset readStoredAsset(const Row& row)
{
    return {row.get<std::string>("id"),    row.get<std::string>("relativePath"), row.get<std::string>("identity"),
            row.get<std::int64_t>("size"), row.get<double>("modified"),          row.get<bool>("available"),
            row.get<bool>("removed")};
}

std::string directoryOf(const std::string& relativePath)
{
    // "a/b/c.mov" gives "a/b", and "c.mov" at the top of the root gives an empty string.
    const std::size_t slash = relativePath.rfind('/');
    return slash == std::string::npos ? std::string() : relativePath.substr(0, slash);
}

} // namespace

std::string Catalogue::beginScan(const std::string& rootID)
{
    const std::string scanID = makeUUID();
    write([&](Connection& db) {
        // One above the highest job priority: with jobs at 1 to 3 the scan gets 4, and with no
        // jobs at all it gets 1. The value is fixed here, so all batches of the scan share it.
        db.execute("INSERT INTO scans(id,rootID,started,priority) VALUES(?,?,?,(SELECT COALESCE(MAX(priority),0)+1 "
                   "FROM jobs))",
                   scanID, rootID, nowSeconds());
    });
    return scanID;
}

void Catalogue::directory(const std::string& rootID, const std::string& relativePath, const std::string& name,
                          const std::string& scanID)
{
    write([&](Connection& db) {
        // A folder seen before keeps its row and gets this scan's id as lastSeen, which is what
        // spares it from the deletion in finishScan.
        db.execute("INSERT INTO directories(id,rootID,relativePath,name,lastSeen) VALUES(?,?,?,?,?) "
                   "ON CONFLICT(rootID,relativePath) DO UPDATE SET lastSeen=excluded.lastSeen,name=excluded.name",
                   rootID + ":" + relativePath, rootID, relativePath, name, scanID);
    });
}

void Catalogue::discover(const std::string& rootID, const std::string& relativePath, const FileStamp& stamp,
                         const std::string& scanID)
{
    const DiscoveredFile file{relativePath, stamp};
    // A batch of one, so single files follow the same path as many. The failure comes back as a
    // stored exception and is thrown again here.
    const std::vector<std::exception_ptr> errors = discoverBatch(rootID, {&file, 1}, scanID);
    if (errors.front())
        std::rethrow_exception(errors.front());
}

std::vector<std::exception_ptr> Catalogue::discoverBatch(const std::string& rootID,
                                                         std::span<const DiscoveredFile> files,
                                                         const std::string& scanID)
{
    // One slot per file at the same index as in files; a slot left null means that file was
    // recorded.
    std::vector<std::exception_ptr> errors(files.size());
    // A batch inserts into several indexes keyed by random ids, a page each per row: with
    // SQLite's default 2 MB the writer evicts and rereads those pages within the batch. It
    // gets 32 MB for the batch and gives them back after, so a catalogue at rest holds none.
    struct LargeWriterCache {
        ConnectionPool& pool;
        // Runs after the write has ended, also when it threw, because largeCache is declared
        // before it. The exception is caught because one escaping a destructor would end the
        // program.
        ~LargeWriterCache()
        {
            try {
                pool.withWriter([](Connection& db) {
                    // Negative sizes are in KiB, positive ones would count pages.
                    db.executeScript("PRAGMA cache_size=-2000");
                    db.releaseCachedPages();
                });
            } catch (const std::exception&) {
                // The cache stays larger until the next batch; nothing else depends on it.
            }
        }
    } largeCache{*pool_};
    write([&](Connection& db) {
        db.executeScript("PRAGMA cache_size=-32768");
        const std::int64_t priority =
            db.queryValue<std::int64_t>("SELECT priority FROM scans WHERE id=?", scanID).value_or(1);
        bool changedAny = false;
        nlohmann::json seenInPlace = nlohmann::json::array();
        withNewClipsIndexedAtEnd(db, [&] {
            for (std::size_t index = 0; index < files.size(); ++index) {
                // A savepoint per file lets one failure undo that file's rows alone, while the
                // rest of the batch is kept.
                db.execute("SAVEPOINT entry");
                try {
                    const Reconciliation outcome = reconcile(db, rootID, files[index], scanID, priority);
                    db.execute("RELEASE entry");
                    if (outcome.unchangedInPlace)
                        seenInPlace.push_back(outcome.clipID);
                    else
                        changedAny = true;
                } catch (const std::exception&) {
                    errors[index] = std::current_exception();
                    // ROLLBACK TO undoes the changes but leaves the savepoint open, so the RELEASE
                    // that follows is still needed to close it.
                    db.execute("ROLLBACK TO entry");
                    db.execute("RELEASE entry");
                }
            }
        });
        // The ids travel as one JSON array in a single parameter, so one statement serves a batch
        // of any size. Without this update finishScan would take these unchanged files for missing
        // and revoke them.
        if (!seenInPlace.empty())
            db.execute("UPDATE assets SET lastSeen=? WHERE id IN (SELECT value FROM json_each(?))", scanID,
                       seenInPlace.dump());
        // Raised at most once per batch, and not at all when the files were merely seen again.
        if (changedAny)
            bumpGeneration(db);
    });
    return errors;
}

// Matches one file to a clip and writes the difference. The result is true for unchangedInPlace
// when the caller still has to set lastSeen; on the other paths it is written here. Must run
// inside the caller's write, as it makes several dependent changes.
Catalogue::Reconciliation Catalogue::reconcile(Connection& db, const std::string& rootID, const DiscoveredFile& file,
                                               const std::string& scanID, std::int64_t priority)
{
    const std::string& relativePath = file.relativePath;
    const FileStamp& stamp = file.stamp;
    // Removed clips are included, so a file that returns gets its old clip back. If several rows
    // share the identity, an available one is preferred.
    std::optional<StoredAsset> found =
        db.fetchOne("SELECT * FROM assets WHERE rootID=? AND identity=? ORDER BY available DESC LIMIT 1",
                    readStoredAsset, rootID, stamp.identity);
    // Catches a file replaced at the same path, whose new identity matches no row.
    if (!found)
        found = db.fetchOne("SELECT * FROM assets WHERE rootID=? AND relativePath=?", readStoredAsset, rootID,
                            relativePath);
    const std::string directory = directoryOf(relativePath);

    if (!found) {
        const std::string id = makeUUID();
        db.execute("INSERT INTO assets(id,rootID,relativePath,directory,identity,size,modified,lastSeen,added,"
                   "changed) VALUES(?,?,?,?,?,?,?,?,?,(SELECT generation FROM library_state WHERE id=1))",
                   id, rootID, relativePath, directory, stamp.identity, stamp.size, stamp.modified, scanID,
                   nowSeconds());
        db.execute("INSERT INTO jobs(assetID,revision,state,priority) VALUES(?,1,'pending',?)", id, priority);
        return {id, false};
    }

    const StoredAsset& clip = *found;
    const bool changed = clip.size != stamp.size || clip.modified != stamp.modified || clip.identity != stamp.identity;
    // Nothing but lastSeen to write, which the batch does for all such files at once.
    if (!changed && !clip.removed && clip.relativePath == relativePath && clip.available)
        return {clip.id, true};

    // Another clip may still hold this path. If a.mov is renamed over b.mov, identity finds the
    // clip of a.mov while the row of the old b.mov has the path.
    const std::optional<std::string> holder = db.queryValue<std::string>(
        "SELECT id FROM assets WHERE rootID=? AND relativePath=? AND id<>?", rootID, relativePath, clip.id);
    if (holder) {
        // The old holder is retired and its path moved aside, with its id making the new one
        // unique. If it was itself only renamed, as when two files swap names, its file later
        // finds it by identity and brings it back with a new revision.
        revoke({*holder}, db);
        db.execute("UPDATE assets SET relativePath=relativePath || '.missing-' || id WHERE id=?", *holder);
    }

    db.execute("UPDATE assets SET relativePath=?,directory=?,identity=?,size=?,modified=?,lastSeen=?,available=1,"
               "removed=0 WHERE id=?",
               relativePath, directory, stamp.identity, stamp.size, stamp.modified, scanID, clip.id);
    // A file that was just moved, or is reachable again, keeps its revision, stills and job, so
    // nothing is prepared twice.
    if (!changed && !clip.removed)
        return {clip.id, false};

    // The new revision is what makes saveMetadata and complete drop results still being worked out
    // for the old content.
    db.execute("UPDATE assets SET revision=revision+1,duration=0,width=0,height=0,codec='',captured=NULL "
               "WHERE id=?",
               clip.id);
    db.execute("DELETE FROM frames WHERE assetID=?", clip.id);
    // Takes the revision just raised above, so job and clip agree again. The CASE sees the state
    // from before this statement: a clip still waiting or running keeps its place in the queue,
    // while a ready, failed or removed one joins at this scan's priority.
    db.execute("UPDATE jobs SET revision=(SELECT revision FROM assets WHERE id=? AND removed=0),state='pending',"
               "stage='metadata',priority=CASE WHEN state IN ('pending','running') THEN priority ELSE ? END,"
               "error=NULL WHERE assetID=?",
               clip.id, priority, clip.id);
    return {clip.id, false};
}

void Catalogue::finishScan(const std::string& rootID, const std::string& scanID, bool complete)
{
    write([&](Connection& db) {
        // An incomplete scan retires nothing, since a file it did not see may simply not have been
        // reached.
        if (complete) {
            const std::vector<std::string> unseen =
                db.fetchAll("SELECT id FROM assets WHERE rootID=? AND lastSeen<>? AND removed=0",
                            [](const Row& row) { return row.get<std::string>("id"); }, rootID, scanID);
            // Has to precede the clean-up below, which works from the cache paths queued here.
            revoke(unseen, db);
            db.execute("DELETE FROM directories WHERE rootID=? AND lastSeen<>?", rootID, scanID);
        }
        bumpGeneration(db);
        // Set for incomplete scans too; a scan left without a finish time would be closed by
        // recoverInterruptedWork.
        db.execute("UPDATE scans SET finished=?,complete=? WHERE id=?", nowSeconds(), complete, scanID);
    });
    // Works through the whole queue, so paths that could not be deleted earlier are tried again,
    // even after an incomplete scan.
    cleanRevokedCaches();
}

} // namespace quorv
