// Shotlists and their shots. A shotlist's shots always hold the positions 0..n-1: every
// insert, removal and reorder rewrites positions inside one write, so the single writer
// serialises concurrent edits. A clip shot keeps the clip revision it was made from and its
// own copy of a still; the copy is made before the write and deleted again if the write
// fails. None of these edits move the change counter.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/Database/RecordRows.h"
#include "QuorvCore/Catalogue/LibraryError.h"
#include "QuorvCore/Catalogue/OrganizationError.h"
#include "QuorvCore/Catalogue/ShotStills.h"
#include "QuorvCore/Support/Time.h"
#include "QuorvCore/Support/Unicode.h"
#include "QuorvCore/Support/Uuid.h"

#include <algorithm>
#include <array>

namespace quorv {

namespace {

using Code = OrganizationError::Code;

// These are the only texts updateShotlist accepts as an orientation. They are compared exactly, so
// case and spacing count.
constexpr std::array<std::string_view, 4> kOrientations = {"Original", "Vertical (9:16)", "Landscape (16:9)",
                                                           "Square (1:1)"};

// Expects a query whose first column is a 0 or 1, such as SELECT EXISTS(...). No value at all
// counts as false.
template <class... Args>
bool exists(Connection& db, std::string_view sql, const Args&... args)
{
    return db.queryValue<std::int64_t>(sql, args...).value_or(0) != 0;
}

} // namespace

std::vector<Shotlist> Catalogue::shotlists() const
{
    return read([](Connection& db) {
        // touchShotlist stamps a list on each shot edit, which moves it to the front here. The id
        // breaks ties, so lists with equal times keep a fixed order.
        return db.fetchAll("SELECT * FROM shotlists ORDER BY updated DESC,id", readShotlist);
    });
}

std::vector<ShotEntry> Catalogue::shots(const std::string& shotlistID) const
{
    // All rows are collected first, so the clip checks below run after this read has ended. An
    // unknown shotlist gives an empty vector, not an error.
    std::vector<ShotEntry> shots = read([&](Connection& db) {
        return db.fetchAll("SELECT * FROM shots WHERE shotlistID=? ORDER BY position,id", readShotEntry, shotlistID);
    });
    // A still shows the clip as it was; once the clip is gone or changed it is hidden.
    for (ShotEntry& shot : shots) {
        // A gap holds no clip, so it must be skipped before clipID is dereferenced.
        if (shot.isGap())
            continue;
        try {
            // Passing the shot's stored revision makes this throw for a changed clip as well as
            // for a missing one.
            requireClip(*shot.clipID, shot.revision);
        } catch (const ContentAccessError&) {
            // Only the returned entry loses its path; the row and the still file stay as they are.
            // Errors of other types still reach the caller.
            shot.framePath.reset();
        }
    }
    return shots;
}

std::string Catalogue::createShotlist(std::string_view title, const std::optional<std::string>& collectionID)
{
    const std::string validated = validTitle(title);
    const std::string id = makeUUID();
    // One clock reading serves both columns, so a new shotlist has created equal to updated.
    const double now = nowSeconds();
    write([&](Connection& db) {
        db.execute("INSERT INTO shotlists(id,title,collectionID,created,updated) VALUES(?,?,?,?,?)", id, validated,
                   collectionID, now, now);
    });
    return id;
}

void Catalogue::updateShotlist(const std::string& shotlistID, std::string_view title,
                               const std::optional<std::string>& collectionID, std::string_view notes,
                               const std::string& orientation)
{
    const std::string validated = validTitle(title);
    if (std::find(kOrientations.begin(), kOrientations.end(), orientation) == kOrientations.end())
        throw OrganizationError(Code::invalidRange);
    // Notes over the limit are cut, not refused, and the cut falls between graphemes so that no
    // visible character is split.
    const std::string storedNotes = graphemePrefix(notes, kNotesLimit);
    write([&](Connection& db) {
        // An id that matches no shotlist changes no row and raises no error here, unlike the shot
        // edits, which throw unknownItem.
        db.execute("UPDATE shotlists SET title=?,collectionID=?,notes=?,orientation=?,updated=? WHERE id=?", validated,
                   collectionID, storedNotes, orientation, nowSeconds(), shotlistID);
    });
}

void Catalogue::removeShotlist(const std::string& shotlistID)
{
    write([&](Connection& db) { db.execute("DELETE FROM shotlists WHERE id=?", shotlistID); });
}

// Inserts a shot, or rewrites the one named by `replacing`, and returns its id. Without a clipID
// the shot is a gap. When `replacing` is set, `before` and `role` have no effect: the shot keeps
// its place, role and notes. With neither `replacing` nor `before`, the shot goes to the end.
std::string Catalogue::addShot(const std::string& shotlistID, const std::optional<std::string>& clipID, double start,
                               double duration, const std::optional<std::string>& before,
                               const std::optional<std::string>& replacing, std::string_view role,
                               const std::optional<PreviewFrame>& frame)
{
    std::optional<Clip> clip;
    std::optional<std::string> stillPath;
    if (clipID) {
        // No revision is passed, so the shot is tied to the clip's revision at this moment. The
        // write below checks that it still holds.
        clip = requireClip(*clipID);
        if (!isPlayableRange(start, duration, clip->duration))
            throw OrganizationError(Code::invalidRange);
        // A frame of another clip would give the shot a misleading still, so it is refused before
        // anything is copied.
        if (frame && frame->assetID != clip->id)
            throw OrganizationError(Code::unknownItem);
        // The caller's frame wins; otherwise the clip's frame closest to the start of the range is
        // used. A clip may have neither, and the shot is then stored without a still.
        const std::optional<PreviewFrame> source = frame ? frame : nearestFrame(frames(clip->id), start);
        if (source) {
            // The frame may come from a caller: only a file of the caches may be copied into them.
            const std::filesystem::path from = cacheURL(source->path);
            // A frame whose file is gone does not stop the edit; the shot just gets no still.
            if (std::filesystem::exists(from)) {
                const std::string relative = newShotStillPath();
                copyFileAtomically(from, storageURL_ / relative);
                // Set only once the copy has succeeded, so the clean-up below never looks for a
                // file that was not made. The path is stored relative to storageURL_.
                stillPath = relative;
            }
        }
    }

    // A replaced shot keeps its id, so references to it stay valid.
    const std::string shotID = replacing.value_or(makeUUID());
    const std::string storedRole = graphemePrefix(role, kRoleLimit);
    const std::optional<std::int64_t> revision = clip ? std::optional(clip->revision) : std::nullopt;
    // A gap stores 0 for both values, whatever the caller passed.
    const double storedStart = clip ? start : 0;
    const double storedDuration = clip ? duration : 0;
    try {
        write([&](Connection& db) {
            if (!exists(db, "SELECT EXISTS(SELECT 1 FROM shotlists WHERE id=?)", shotlistID))
                throw OrganizationError(Code::unknownItem);
            // The clip was read before this write and may have changed since. A removed or deleted
            // clip yields no value, which also differs from the revision, so it is refused too.
            if (clip && db.queryValue<std::int64_t>("SELECT revision FROM assets WHERE id=? AND removed=0",
                                                    clip->id) != clip->revision)
                throw LibraryError(LibraryError::Code::sourceChanged);
            if (replacing) {
                // The shot must belong to this shotlist; otherwise the edit would alter one list
                // and stamp another.
                if (!exists(db, "SELECT EXISTS(SELECT 1 FROM shots WHERE id=? AND shotlistID=?)", *replacing,
                            shotlistID))
                    throw OrganizationError(Code::unknownItem);
                db.execute("UPDATE shots SET clipID=?,revision=?,start=?,duration=?,framePath=? WHERE id=?", clipID,
                           revision, storedStart, storedDuration, stillPath, shotID);
            } else {
                std::int64_t position = 0;
                if (before) {
                    const auto found = db.queryValue<std::int64_t>(
                        "SELECT position FROM shots WHERE id=? AND shotlistID=?", *before, shotlistID);
                    if (!found)
                        throw OrganizationError(Code::unknownItem);
                    position = *found;
                    // Makes room first: inserting before the shot at 1 in 0,1,2 moves the old 1
                    // and 2 to 2 and 3, and the new shot takes 1.
                    db.execute("UPDATE shots SET position=position+1 WHERE shotlistID=? AND position>=?", shotlistID,
                               position);
                } else {
                    // Appends after the last shot: positions 0..2 give 3, and an empty shotlist
                    // gives 0.
                    position = db.queryValue<std::int64_t>(
                                     "SELECT COALESCE(MAX(position)+1,0) FROM shots WHERE shotlistID=?", shotlistID)
                                   .value_or(0);
                }
                db.execute("INSERT INTO shots(id,shotlistID,position,clipID,revision,start,duration,framePath,role) "
                           "VALUES(?,?,?,?,?,?,?,?,?)",
                           shotID, shotlistID, position, clipID, revision, storedStart, storedDuration, stillPath,
                           storedRole);
            }
            touchShotlist(shotlistID, db);
        });
    } catch (...) {
        // Rolling back the database does not undo the file copy, so the new still is deleted here
        // before the error goes on unchanged.
        if (stillPath)
            removeQuietly({storageURL_ / *stillPath});
        throw;
    }
    return shotID;
}

void Catalogue::removeShot(const std::string& shotID)
{
    write([&](Connection& db) {
        // The row is read before the delete because its shotlist and position are needed to close
        // the hole.
        const std::optional<ShotEntry> shot = db.fetchOne("SELECT * FROM shots WHERE id=?", readShotEntry, shotID);
        if (!shot)
            throw OrganizationError(Code::unknownItem);
        db.execute("DELETE FROM shots WHERE id=?", shotID);
        // Removing position 1 from 0,1,2,3 moves 2 and 3 down to 1 and 2.
        db.execute("UPDATE shots SET position=position-1 WHERE shotlistID=? AND position>?", shot->shotlistID,
                   shot->position);
        touchShotlist(shot->shotlistID, db);
    });
}

// `shotIDs` must name every shot of the list exactly once, in the wanted order; a partial list is
// refused and nothing changes.
void Catalogue::reorderShots(const std::string& shotlistID, const std::vector<std::string>& shotIDs)
{
    write([&](Connection& db) {
        std::vector<std::string> stored =
            db.fetchAll("SELECT id FROM shots WHERE shotlistID=?",
                        [](const Row& row) { return row.get<std::string>("id"); }, shotlistID);
        // Sorting works on a copy, since the order of shotIDs itself supplies the new positions.
        std::vector<std::string> given = shotIDs;
        std::sort(stored.begin(), stored.end());
        std::sort(given.begin(), given.end());
        // Sorted equality also refuses a repeated id standing in for a missing one.
        if (given != stored)
            throw OrganizationError(Code::invalidOrdering);
        // The index becomes the position: c,a,b stores c at 0, a at 1 and b at 2.
        for (std::size_t index = 0; index < shotIDs.size(); ++index)
            db.execute("UPDATE shots SET position=? WHERE id=? AND shotlistID=?", static_cast<std::int64_t>(index),
                       shotIDs[index], shotlistID);
        touchShotlist(shotlistID, db);
    });
}

void Catalogue::annotateShot(const std::string& shotID, std::string_view role, std::string_view notes)
{
    const std::string storedRole = graphemePrefix(role, kRoleLimit);
    const std::string storedNotes = graphemePrefix(notes, kNotesLimit);
    write([&](Connection& db) {
        // This look-up finds the list to stamp and also proves that the shot exists.
        const auto shotlistID = db.queryValue<std::string>("SELECT shotlistID FROM shots WHERE id=?", shotID);
        if (!shotlistID)
            throw OrganizationError(Code::unknownItem);
        db.execute("UPDATE shots SET role=?,notes=? WHERE id=?", storedRole, storedNotes, shotID);
        touchShotlist(*shotlistID, db);
    });
}

// Uses the caller's connection and opens no write of its own, so the new time is saved or rolled
// back together with the edit.
void Catalogue::touchShotlist(const std::string& shotlistID, Connection& db)
{
    db.execute("UPDATE shotlists SET updated=? WHERE id=?", nowSeconds(), shotlistID);
}

} // namespace quorv
