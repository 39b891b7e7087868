// The preparation queue: one job per clip saying how far it is prepared (metadata, then
// stills). Every write names the clip revision it started from and is dropped when the clip
// moved on, so results of outdated work never overwrite newer content.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/Database/ClipSelect.h"
#include "QuorvCore/Catalogue/Database/RecordRows.h"
#include "QuorvCore/Catalogue/MetadataSearchText.h"
#include "QuorvCore/Support/Time.h"

#include <nlohmann/json.hpp>

#include <unordered_map>
#include <unordered_set>

namespace quorv {

namespace {

// The revision of the live clip, or nothing when it is unknown or removed.
std::optional<std::int64_t> liveRevision(Connection& db, const std::string& clipID)
{
    return db.queryValue<std::int64_t>("SELECT revision FROM assets WHERE id=? AND removed=0", clipID);
}

// A ready clip's stored still (path absent for a clip without any).
struct ReadyStill {
    std::string clipID;
    std::optional<std::string> path;
};

// The names in each still folder, each folder listed once: a library-sized recovery checks
// over a million stills, and one listing per folder is far cheaper than a stat per file.
class StillFolders {
public:
    explicit StillFolders(std::filesystem::path storage) : storage_(std::move(storage)) {}

    bool contains(const std::string& relativePath)
    {
        const std::filesystem::path file = storage_ / relativePath;
        const std::string folder = file.parent_path().string();
        auto listed = folders_.find(folder);
        if (listed == folders_.end())
            listed = folders_.emplace(folder, list(file.parent_path())).first;
        return listed->second.contains(file.filename().string());
    }

private:
    static std::unordered_set<std::string> list(const std::filesystem::path& folder)
    {
        std::unordered_set<std::string> names;
        std::error_code error;
        for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error))
            names.insert(entry->path().filename().string());
        return names;
    }

    std::filesystem::path storage_;
    std::unordered_map<std::string, std::unordered_set<std::string>> folders_;
};

} // namespace

void Catalogue::recoverInterruptedWork()
{
    write([&](Connection& db) {
        db.execute("UPDATE jobs SET state='pending' WHERE state='running'");
        db.execute("UPDATE scans SET finished=? WHERE finished IS NULL", nowSeconds());
    });
    // Ready clips on available roots with their stills, in one read, grouped by clip.
    const std::vector<ReadyStill> stills = read([](Connection& db) {
        return db.fetchAll("SELECT a.id AS clipID, f.path AS path FROM assets a JOIN jobs j ON j.assetID=a.id "
                           "JOIN roots r ON r.id=a.rootID LEFT JOIN frames f ON f.assetID=a.id "
                           "WHERE a.removed=0 AND a.available=1 AND r.available=1 AND j.state='ready' ORDER BY a.id",
                           [](const Row& row) {
                               return ReadyStill{row.get<std::string>("clipID"), row.optional<std::string>("path")};
                           });
    });
    StillFolders folders(storageURL_);
    for (std::size_t first = 0; first < stills.size();) {
        const std::string& clipID = stills[first].clipID;
        bool present = true;
        std::size_t next = first;
        for (; next < stills.size() && stills[next].clipID == clipID; ++next)
            present = present && stills[next].path && folders.contains(*stills[next].path);
        if (!present)
            write([&](Connection& db) {
                db.execute("UPDATE jobs SET state='pending',stage='previews',error=NULL WHERE assetID=?", clipID);
            });
        first = next;
    }
}

std::optional<Clip> Catalogue::claimNext(const std::optional<std::string>& rootID, bool localOnly)
{
    return write([&](Connection& db) {
        const std::string_view order =
            " ORDER BY j.priority, a.rootID, a.directory COLLATE NOCASE, a.relativePath COLLATE NOCASE LIMIT 1";
        std::string condition = "j.state='pending' AND a.available=1 AND r.available=1 AND a.removed=0";
        std::optional<Clip> clip;
        if (rootID) {
            clip = db.fetchOne(clipQuery(condition + " AND a.rootID=?" + std::string(order)), readClip, *rootID);
        } else {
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
        db.execute("UPDATE jobs SET stage='previews' WHERE assetID=? AND revision=? AND state<>'ready'", clip.id,
                   clip.revision);
        bumpGeneration(db);
    });
}

bool Catalogue::complete(const Clip& clip, const std::vector<PreviewFrame>& frames)
{
    return write([&](Connection& db) {
        if (liveRevision(db, clip.id) != clip.revision)
            return false;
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
        db.execute("UPDATE jobs SET state='failed',error=? WHERE assetID=? AND revision=? AND EXISTS(SELECT 1 FROM "
                   "assets WHERE id=? AND removed=0 AND revision=?)",
                   message, clip.id, clip.revision, clip.id, clip.revision);
    });
}

void Catalogue::release(const Clip& clip)
{
    write([&](Connection& db) {
        db.execute("UPDATE jobs SET state='pending' WHERE assetID=? AND revision=? AND state='running'", clip.id,
                   clip.revision);
    });
}

void Catalogue::retryFailures()
{
    write([](Connection& db) { db.execute("UPDATE jobs SET state='pending',error=NULL WHERE state='failed'"); });
}

std::filesystem::path Catalogue::previewURL(const std::string& relativePath) const
{
    return storageURL_ / relativePath;
}

std::optional<MediaMetadata> Catalogue::metadata(const Clip& clip) const
{
    const Clip current = requireClip(clip.id);
    if (current.revision != clip.revision)
        return std::nullopt;
    const std::optional<Blob> json = read([&](Connection& db) {
        return db.queryValue<Blob>("SELECT json FROM details WHERE assetID=? AND revision=?", clip.id, clip.revision);
    });
    if (!json)
        return std::nullopt;
    return nlohmann::json::parse(json->begin(), json->end()).get<MediaMetadata>();
}

} // namespace quorv
