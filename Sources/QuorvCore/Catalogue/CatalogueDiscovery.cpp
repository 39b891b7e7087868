// The discover page's per-idea state (table discovery_states: dismissed flag and the
// shotlist an idea was saved as) and the saving of an idea as a shotlist. A row exists only
// for ideas dismissed or saved at least once; deleting a shotlist clears its id here through
// the foreign key. Organisation data: the change counter never moves.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/ShotStills.h"
#include "QuorvCore/Records/DiscoveryIdea.h"

namespace quorv {

void Catalogue::discardSavedDiscovery(const std::string& shotlistID) noexcept
{
    std::vector<std::string> copies;
    try {
        copies = read([&](Connection& db) {
            return db.fetchAll("SELECT framePath FROM shots WHERE shotlistID=? AND framePath IS NOT NULL",
                               [](const Row& row) { return row.get<std::string>("framePath"); }, shotlistID);
        });
    } catch (...) {
        // Without the list the copies stay behind, as they did before; the shotlist still goes.
    }
    try {
        removeShotlist(shotlistID);
    } catch (...) {
        // The save's own error is what the caller needs; the copies stay with their rows.
        return;
    }
    std::vector<std::filesystem::path> files;
    for (const std::string& copy : copies)
        files.push_back(storageURL_ / copy);
    removeQuietly(files);
}

DiscoveryState Catalogue::discoveryState(const std::string& ideaID) const
{
    return read([&](Connection& db) {
        return db
            .fetchOne("SELECT * FROM discovery_states WHERE id=?",
                      [](const Row& row) {
                          return DiscoveryState{row.get<bool>("dismissed"), row.optional<std::string>("shotlistID")};
                      },
                      ideaID)
            .value_or(DiscoveryState{});
    });
}

void Catalogue::dismissDiscovery(const std::string& ideaID, bool dismissed)
{
    write([&](Connection& db) {
        db.execute("INSERT INTO discovery_states(id,dismissed) VALUES(?,?) ON CONFLICT(id) DO UPDATE SET "
                   "dismissed=excluded.dismissed",
                   ideaID, dismissed);
    });
}

void Catalogue::restoreDiscoveries()
{
    write([](Connection& db) { db.execute("UPDATE discovery_states SET dismissed=0"); });
}

std::string Catalogue::saveDiscovery(const DiscoveryIdea& idea)
{
    if (std::optional<std::string> saved = discoveryState(idea.id).shotlistID)
        return *saved;

    const std::string shotlistID = createShotlist(idea.title, std::nullopt);
    try {
        for (const SearchHit& hit : idea.hits) {
            const ShotMoment moment = discoveryShotMoment(hit.clip.duration, hit.frame ? hit.frame->actual : 0.0);
            addShot(shotlistID, hit.clip.id, moment.start, moment.duration, std::nullopt, std::nullopt, "", hit.frame);
        }
        write([&](Connection& db) {
            db.execute("INSERT INTO discovery_states(id,shotlistID) VALUES(?,?) ON CONFLICT(id) DO UPDATE SET "
                       "shotlistID=excluded.shotlistID",
                       idea.id, shotlistID);
        });
    } catch (...) {
        discardSavedDiscovery(shotlistID);
        throw;
    }
    return shotlistID;
}

} // namespace quorv
