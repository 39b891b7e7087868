// The user's organisation of clips outside shotlists: the title rule, named collections and
// their memberships, favourite flags, clip notes, and the most recently added clips.
// Membership, favourite and notes writes move the change counter every time (the window
// reloads on it); collection edits never do.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/Database/ClipSelect.h"
#include "QuorvCore/Catalogue/Database/RecordRows.h"
#include "QuorvCore/Catalogue/OrganizationError.h"
#include "QuorvCore/Catalogue/ShotStills.h"
#include "QuorvCore/Support/Time.h"
#include "QuorvCore/Support/Unicode.h"
#include "QuorvCore/Support/Uuid.h"

#include <algorithm>

namespace quorv {

// Trims before measuring, so a title of nothing but spaces or newlines throws emptyTitle, and
// outer whitespace does not use up the limit. The limit counts graphemes, not bytes, so the cut
// does not split a visible character.
std::string Catalogue::validTitle(std::string_view title)
{
    const std::string trimmed = trimWhitespaceAndNewlines(title);
    if (trimmed.empty())
        throw OrganizationError(OrganizationError::Code::emptyTitle);
    return graphemePrefix(trimmed, kTitleLimit);
}

std::vector<LibraryCollection> Catalogue::collections() const
{
    // The count joins assets because membership rows can outlive a clip's removed flag; a
    // collection without live clips still appears, with a count of 0.
    return read([](Connection& db) {
        return db.fetchAll("SELECT c.*,(SELECT COUNT(*) FROM collection_members m JOIN assets a ON a.id=m.assetID "
                           "WHERE m.collectionID=c.id AND a.removed=0) AS clipCount "
                           "FROM collections c ORDER BY c.name COLLATE NOCASE",
                           readLibraryCollection);
    });
}

std::string Catalogue::createCollection(std::string_view name)
{
    // Validated before the write starts, so a bad title throws without touching the database.
    const std::string title = validTitle(name);
    const std::string id = makeUUID();
    write([&](Connection& db) {
        db.execute("INSERT INTO collections(id,name,created) VALUES(?,?,?)", id, title, nowSeconds());
    });
    return id;
}

void Catalogue::renameCollection(const std::string& collectionID, std::string_view name)
{
    const std::string title = validTitle(name);
    // An unknown id matches no row and passes without an error.
    write([&](Connection& db) { db.execute("UPDATE collections SET name=? WHERE id=?", title, collectionID); });
}

void Catalogue::removeCollection(const std::string& collectionID)
{
    write([&](Connection& db) { db.execute("DELETE FROM collections WHERE id=?", collectionID); });
}

void Catalogue::setMembership(const std::string& clipID, const std::string& collectionID, bool included)
{
    requireEditableClip(clipID);
    write([&](Connection& db) {
        // The clip may have been removed since the check; a membership must not be added then.
        if (!db.queryValue<std::int64_t>("SELECT 1 FROM assets WHERE id=? AND removed=0", clipID))
            throw ContentAccessError(ContentAccessError::Code::sourceRemoved);
        // Adding a clip that is already a member keeps the existing row and its first added time;
        // taking out one that is not a member deletes nothing. The counter below moves in either
        // case.
        if (included)
            db.execute("INSERT OR IGNORE INTO collection_members(collectionID,assetID,added) VALUES(?,?,?)",
                       collectionID, clipID, nowSeconds());
        else
            db.execute("DELETE FROM collection_members WHERE collectionID=? AND assetID=?", collectionID, clipID);
        bumpGeneration(db);
    });
}

// Keyed by clip, not by collection: a clip A in collections X and Y gives one entry, A with {X,
// Y}. A clip in no collection has no key, so callers must treat a missing key as an empty set.
std::map<std::string, std::set<std::string>> Catalogue::memberships() const
{
    return read([](Connection& db) {
        std::map<std::string, std::set<std::string>> result;
        Statement statement = db.prepare("SELECT m.collectionID,m.assetID FROM collection_members m "
                                         "JOIN assets a ON a.id=m.assetID WHERE a.removed=0");
        while (statement.step()) {
            const Row row = statement.row();
            result[row.get<std::string>("assetID")].insert(row.get<std::string>("collectionID"));
        }
        return result;
    });
}

void Catalogue::setFavorite(const std::string& clipID, bool favorite)
{
    requireEditableClip(clipID);
    write([&](Connection& db) {
        // Unlike setMembership, a clip removed after the check raises no error here: the condition
        // matches no row and the flag stays as it was.
        db.execute("UPDATE assets SET favorite=? WHERE id=? AND removed=0", favorite, clipID);
        bumpGeneration(db);
    });
}

void Catalogue::setClipNotes(const std::string& clipID, std::string_view notes)
{
    requireEditableClip(clipID);
    // Notes over the limit are shortened rather than rejected, and unlike titles they are neither
    // trimmed nor required to hold text, so an empty string clears them.
    const std::string stored = graphemePrefix(notes, kNotesLimit);
    write([&](Connection& db) {
        db.execute("UPDATE assets SET notes=? WHERE id=? AND removed=0", stored, clipID);
        bumpGeneration(db);
    });
}

// Runs before the caller's own write, so its answer can be out of date by then; each caller
// therefore tests removed=0 again inside the write. The optional callback fires exactly in that
// gap, once the check has passed.
void Catalogue::requireEditableClip(const std::string& clipID) const
{
    requireClip(clipID);
    if (afterClipEditCheck_)
        afterClipEditCheck_();
}

std::vector<Clip> Catalogue::recentClips(int limit) const
{
    // Out-of-range limits are pulled in, not refused: 0 or -5 gives 1, and 500 gives 100.
    const std::int64_t clamped = std::clamp(limit, 1, 100);
    return read([&](Connection& db) {
        return db.fetchAll(clipQuery("a.removed=0 ORDER BY a.added DESC,a.relativePath COLLATE NOCASE LIMIT ?"),
                           readClip, clamped);
    });
}

} // namespace quorv
