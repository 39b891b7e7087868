// Saving a shotlist an agent proposes in one call, under the agent's idempotency key. The
// checks and still copies run before the one write, which repeats the key and revision
// tests: two identical saves racing each other store one shotlist (the loser deletes its own
// copies and returns the winner's id), two different proposals under one key store the
// first and refuse the second.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/OrganizationError.h"
#include "QuorvCore/Catalogue/ProposalFingerprint.h"
#include "QuorvCore/Catalogue/ShotStills.h"
#include "QuorvCore/Support/LibraryWorkError.h"
#include "QuorvCore/Support/Time.h"
#include "QuorvCore/Support/Unicode.h"
#include "QuorvCore/Support/Uuid.h"

namespace quorv {

namespace {

// A proposal of exactly 100 shots passes and one of 101 is refused with invalidRange, as is an
// empty one.
constexpr std::size_t kShotLimit = 100;
// Counted in graphemes, not bytes, so a key of 200 accented letters still fits.
constexpr std::size_t kKeyLimit = 200;

// The shotlist saved earlier for the same proposal under this key, if any; throws
// idempotencyConflict when the key was used for another proposal.
std::optional<std::string> priorRequest(Connection& db, const std::string& key, const std::string& fingerprint)
{
    struct Request {
        std::string fingerprint;
        std::string shotlistID;
    };
    // The row is looked up by key alone and the fingerprint compared afterwards, because an
    // unknown key and a key used for another proposal need different answers: nothing for the
    // first, an error for the second.
    const std::optional<Request> request =
        db.fetchOne("SELECT * FROM shotlist_requests WHERE key=?",
                    [](const Row& row) {
                        return Request{row.get<std::string>("fingerprint"), row.get<std::string>("shotlistID")};
                    },
                    key);
    if (!request)
        return std::nullopt;
    if (request->fingerprint != fingerprint)
        throw LibraryWorkError(LibraryWorkError::Code::idempotencyConflict);
    return request->shotlistID;
}

} // namespace

std::string Catalogue::saveProposedShotlist(std::string_view title, const std::vector<ProposedShot>& shots,
                                            std::string_view idempotencyKey)
{
    // Cleaning comes before the fingerprint, so two titles that clean to the same text count as
    // the same proposal.
    const std::string cleanedTitle = validTitle(title);
    if (shots.empty() || shots.size() > kShotLimit)
        throw OrganizationError(OrganizationError::Code::invalidRange);
    const std::size_t keyLength = graphemeCount(idempotencyKey);
    if (keyLength < 1 || keyLength > kKeyLimit)
        throw OrganizationError(OrganizationError::Code::invalidRange);
    const std::string fingerprint = proposalFingerprint(cleanedTitle, shots);
    const std::string key(idempotencyKey);
    // A repeated save ends here, before the clips are looked at, so it still gets its id when a
    // clip has changed since the first save.
    if (std::optional<std::string> saved = read([&](Connection& db) { return priorRequest(db, key, fingerprint); }))
        return *saved;

    // Declared outside the try block so that the catch can delete whatever was copied before the
    // failure.
    std::vector<std::filesystem::path> copies;
    try {
        // Holds one entry per shot in the order of shots, because the insert loop below pairs the
        // two by index.
        std::vector<std::optional<std::string>> stillPaths;
        for (const ProposedShot& shot : shots) {
            const Clip clip = requireClip(shot.clipID, shot.revision);
            if (!isPlayableRange(shot.start, shot.duration, clip.duration))
                throw OrganizationError(OrganizationError::Code::invalidRange);
            const std::optional<PreviewFrame> source = nearestFrame(frames(clip.id), shot.start);
            // A shot without a frame to copy is still saved. The empty entry keeps the indexes
            // aligned and is stored as a null framePath.
            if (!source) {
                stillPaths.emplace_back();
                continue;
            }
            const std::string relative = newShotStillPath();
            writeFileAtomically(storageURL_ / relative, previewData(source->path, clip.id, clip.revision));
            copies.push_back(storageURL_ / relative);
            stillPaths.emplace_back(relative);
        }
        if (afterProposalStillsCopied_)
            afterProposalStillsCopied_();

        // The id is made before the write so that the result can be compared with it afterwards: a
        // different id coming back means the shotlist was already stored by another call.
        const std::string newID = makeUUID();
        const std::string savedID = write([&](Connection& db) {
            if (std::optional<std::string> saved = priorRequest(db, key, fingerprint))
                return *saved;
            // Copying the stills takes time outside the write, so a clip may have changed since
            // its check above. A clip that is gone or removed yields no value, which also differs
            // from the expected revision and throws.
            for (const ProposedShot& shot : shots)
                if (db.queryValue<std::int64_t>("SELECT a.revision FROM assets a WHERE a.id=? AND a.removed=0",
                                                shot.clipID) != shot.revision)
                    throw ContentAccessError(ContentAccessError::Code::sourceChanged);
            const double now = nowSeconds();
            db.execute("INSERT INTO shotlists(id,title,created,updated) VALUES(?,?,?,?)", newID, cleanedTitle, now,
                       now);
            // The index becomes the position, so three shots are stored as 0, 1 and 2.
            for (std::size_t index = 0; index < shots.size(); ++index) {
                const ProposedShot& shot = shots[index];
                // Notes that are too long are cut at kNotesLimit, while an invalid title, range or
                // key refuses the whole proposal.
                db.execute("INSERT INTO shots(id,shotlistID,position,clipID,revision,start,duration,framePath,notes) "
                           "VALUES(?,?,?,?,?,?,?,?,?)",
                           makeUUID(), newID, static_cast<std::int64_t>(index), shot.clipID, shot.revision,
                           shot.start, shot.duration, stillPaths[index], graphemePrefix(shot.notes, kNotesLimit));
            }
            // Written together with the shotlist, so a key is not left pointing at a list that
            // failed to store.
            db.execute("INSERT INTO shotlist_requests(key,fingerprint,shotlistID) VALUES(?,?,?)", key, fingerprint,
                       newID);
            bumpGeneration(db);
            return newID;
        });
        if (savedID != newID)
            removeQuietly(copies);
        return savedID;
    } catch (...) {
        // Reached by a failed check, copy or write alike. No shot row names the copies then, so
        // they are deleted before the error goes on to the caller.
        removeQuietly(copies);
        throw;
    }
}

} // namespace quorv
