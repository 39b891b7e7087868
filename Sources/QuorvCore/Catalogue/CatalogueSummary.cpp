// The agents' view of preparation: whether a scan is open, the queue's counts, the sources
// last scanned incompletely, each source's last complete scan, and every clip's revision for
// comparing the library before and after a refresh. Reads only.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"

namespace quorv {

CataloguePreparation Catalogue::preparationStatus() const
{
    // All figures come from one read, so the counts and the scan state describe the same moment.
    return read([](Connection& db) {
        CataloguePreparation status;
        status.scanning =
            db.queryValue<bool>("SELECT EXISTS(SELECT 1 FROM scans WHERE finished IS NULL)").value_or(false);
        // The join leaves out jobs whose clip is removed or has no row, so the counts cover live
        // clips only.
        const auto count = [&](const char* state) {
            return db
                .queryValue<std::int64_t>(
                    "SELECT COUNT(*) FROM jobs j JOIN assets a ON a.id=j.assetID WHERE j.state=? AND a.removed=0",
                    state)
                .value_or(0);
        };
        status.pending = count("pending");
        status.running = count("running");
        status.failed = count("failed");
        // Only the scan started last decides: an incomplete scan followed by a complete one is not
        // listed. A root never scanned gives NULL, and NULL=0 is not true, so it is left out too.
        status.incompleteSources = db.fetchAll(
            "SELECT r.id FROM roots r WHERE (SELECT complete FROM scans s WHERE s.rootID=r.id ORDER BY started DESC "
            "LIMIT 1)=0",
            [](const Row& row) { return row.get<std::string>("id"); });
        return status;
    });
}

// A later incomplete scan does not hide an earlier complete one. MAX gives NULL when the root has
// no complete scan.
std::optional<double> Catalogue::lastSuccessfulRefresh(const std::string& rootID) const
{
    return read([&](Connection& db) {
        return db.queryValue<double>("SELECT MAX(finished) FROM scans WHERE rootID=? AND complete=1", rootID);
    });
}

std::map<std::string, InventoryRevision> Catalogue::inventoryRevisions() const
{
    return read([](Connection& db) {
        std::map<std::string, InventoryRevision> inventory;
        // Removed clips are included with their flag, so a comparison can tell a clip marked
        // removed from one with no row.
        Statement statement = db.prepare("SELECT id,revision,relativePath,removed FROM assets");
        while (statement.step()) {
            const Row row = statement.row();
            inventory.emplace(row.get<std::string>("id"),
                              InventoryRevision{row.get<std::int64_t>("revision"),
                                                row.get<std::string>("relativePath"), row.get<bool>("removed")});
        }
        return inventory;
    });
}

} // namespace quorv
