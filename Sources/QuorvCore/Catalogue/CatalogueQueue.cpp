// The preparation queue: one job per clip saying how far it is prepared (metadata, then
// stills). Every write names the clip revision it started from and is dropped when the clip
// moved on, so results of outdated work never overwrite newer content.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/Database/ClipSelect.h"
#include "QuorvCore/Catalogue/Database/RecordRows.h"
#include "QuorvCore/Catalogue/MetadataSearchText.h"

#include <nlohmann/json.hpp>

namespace quorv {

namespace {

// The revision of the live clip, or nothing when it is unknown or removed.
std::optional<std::int64_t> liveRevision(Connection& db, const std::string& clipID)
{
    // Callers compare this optional with a plain revision. An empty one equals no number, so a
    // removed clip is handled like an outdated one.
    return db.queryValue<std::int64_t>("SELECT revision FROM assets WHERE id=? AND removed=0", clipID);
}

} // namespace

// Picking the clip and marking its job as running share one write, so two workers asking at once
// do not get the same clip. Returns nothing when no pending clip is reachable.
std::optional<Clip> Catalogue::claimNext(const std::optional<std::string>& rootID, bool localOnly)
{
    return write([&](Connection& db) {
        // The lowest priority number goes first. beginScan hands out one more than the highest in
        // use, so clips found by a later scan wait behind those already queued. Within one
        // priority, clips go folder by folder.
        const std::string_view order =
            " ORDER BY j.priority, a.rootID, a.directory COLLATE NOCASE, a.relativePath COLLATE NOCASE LIMIT 1";
        std::string condition = "j.state='pending' AND a.available=1 AND r.available=1 AND a.removed=0";
        std::optional<Clip> clip;
        if (rootID) {
            clip = db.fetchOne(clipQuery(condition + " AND a.rootID=?" + std::string(order)), readClip, *rootID);
        } else {
            // Applies when no root was named; with a rootID, localOnly has no effect.
            if (localOnly)
                condition += " AND r.sourceType<>'nas'";
            clip = db.fetchOne(clipQuery(condition + std::string(order)), readClip);
        }
        if (clip)
            db.execute("UPDATE jobs SET state='running' WHERE assetID=? AND revision=?", clip->id, clip->revision);
        return clip;
    });
}

void Catalogue::saveMetadata(const MediaMetadata& metadata, const Clip& clip)
{
    // Serialised before the write begins, so the writer is not held up by it.
    const std::string json = nlohmann::json(metadata).dump();
    const Blob jsonBytes(json.begin(), json.end());
    const std::string searchText = metadataSearchText(metadata);
    write([&](Connection& db) {
        if (liveRevision(db, clip.id) != clip.revision)
            return;
        db.execute("INSERT OR REPLACE INTO details(assetID,revision,json,searchText) VALUES(?,?,?,?)", clip.id,
                   clip.revision, jsonBytes, searchText);
        db.execute("UPDATE assets SET duration=?,width=?,height=?,codec=?,captured=? WHERE id=? AND revision=?",
                   metadata.duration, metadata.width, metadata.height, metadata.codec, metadata.captured, clip.id,
                   clip.revision);
        // The state stays as it is, so the worker keeps its claim while it moves on to the stills.
        // A job already ready keeps its stage instead of being sent back to previews.
        db.execute("UPDATE jobs SET stage='previews' WHERE assetID=? AND revision=? AND state<>'ready'", clip.id,
                   clip.revision);
        bumpGeneration(db);
    });
}

// Returns false, with nothing written, when the clip was removed or changed while its stills were
// being made.
bool Catalogue::complete(const Clip& clip, const std::vector<PreviewFrame>& frames)
{
    return write([&](Connection& db) {
        if (liveRevision(db, clip.id) != clip.revision)
            return false;
        // Old rows go first, so completing a clip twice replaces its frames instead of adding to
        // them. With an empty list the job still becomes ready, but recoverInterruptedWork later
        // sends a clip without stills back to pending.
        db.execute("DELETE FROM frames WHERE assetID=?", clip.id);
        for (const PreviewFrame& frame : frames)
            insertPreviewFrame(db, frame);
        db.execute("UPDATE jobs SET state='ready',stage='complete',error=NULL WHERE assetID=? AND revision=?",
                   clip.id, clip.revision);
        bumpGeneration(db);
        return true;
    });
}

void Catalogue::fail(const Clip& clip, const std::string& message)
{
    write([&](Connection& db) {
        // The revision test is part of the statement, so the failure of outdated work changes no
        // row. A failed job is passed over by claimNext until retryFailures or a new revision
        // makes it pending.
        db.execute("UPDATE jobs SET state='failed',error=? WHERE assetID=? AND revision=? AND EXISTS(SELECT 1 FROM "
                   "assets WHERE id=? AND removed=0 AND revision=?)",
                   message, clip.id, clip.revision, clip.id, clip.revision);
    });
}

void Catalogue::release(const Clip& clip)
{
    write([&](Connection& db) {
        // Limited to running jobs so that a late release cannot reopen one that is ready or
        // failed. The stage is untouched, and work resumes from there.
        db.execute("UPDATE jobs SET state='pending' WHERE assetID=? AND revision=? AND state='running'", clip.id,
                   clip.revision);
    });
}

void Catalogue::retryFailures()
{
    // The stage is kept: a clip that failed at its stills does not start again at metadata.
    write([](Connection& db) { db.execute("UPDATE jobs SET state='pending',error=NULL WHERE state='failed'"); });
}

std::filesystem::path Catalogue::previewURL(const std::string& relativePath) const
{
    return storageURL_ / relativePath;
}

std::optional<MediaMetadata> Catalogue::metadata(const Clip& clip) const
{
    // The clip passed in may be an old copy, so its revision is checked against the current one
    // before anything is read.
    const Clip current = requireClip(clip.id);
    if (current.revision != clip.revision)
        return std::nullopt;
    // The revision condition matters because reconcile raises the revision without deleting the
    // details row, which would otherwise describe the earlier content. Nothing is found until
    // saveMetadata has run for this revision.
    const std::optional<Blob> json = read([&](Connection& db) {
        return db.queryValue<Blob>("SELECT json FROM details WHERE assetID=? AND revision=?", clip.id, clip.revision);
    });
    if (!json)
        return std::nullopt;
    return nlohmann::json::parse(json->begin(), json->end()).get<MediaMetadata>();
}

} // namespace quorv
