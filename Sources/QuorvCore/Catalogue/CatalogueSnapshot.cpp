// The library snapshot (roots, folders, live clips, removed count and change counter in one
// read) and its refresh that reads only the clips changed since, the reads of one clip and
// of its stills, and the removal of staging folders that an interrupted run left behind.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/Database/ClipSelect.h"
#include "QuorvCore/Catalogue/Database/RecordRows.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_set>

namespace quorv {

namespace {

// The clips' order in a snapshot. The last key makes it total (paths are unique in a root), so
// clips read at different times merge into the order of one read.
constexpr std::string_view kClipOrder =
    " ORDER BY a.rootID, a.directory COLLATE NOCASE, a.relativePath COLLATE NOCASE, a.relativePath";

unsigned char foldASCII(char byte)
{
    const auto value = static_cast<unsigned char>(byte);
    return value >= 'A' && value <= 'Z' ? static_cast<unsigned char>(value + ('a' - 'A')) : value;
}

// SQLite's NOCASE: bytes compared with only A to Z folded; a prefix sorts first.
int compareIgnoringASCIICase(std::string_view left, std::string_view right)
{
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t index = 0; index < common; ++index)
        if (const int difference = foldASCII(left[index]) - foldASCII(right[index]))
            return difference;
    return left.size() < right.size() ? -1 : (left.size() > right.size() ? 1 : 0);
}

// kClipOrder in C++ (BINARY compares bytes, as std::string does).
bool precedes(const Clip& left, const Clip& right)
{
    if (const int byRoot = left.rootID.compare(right.rootID))
        return byRoot < 0;
    if (const int byFolder = compareIgnoringASCIICase(left.directory, right.directory))
        return byFolder < 0;
    if (const int byPath = compareIgnoringASCIICase(left.relativePath, right.relativePath))
        return byPath < 0;
    return left.relativePath < right.relativePath;
}

// Everything of a snapshot but its clips.
LibrarySnapshot readAllButClips(Connection& db)
{
    LibrarySnapshot snapshot;
    snapshot.roots = db.fetchAll("SELECT * FROM roots ORDER BY name", readLibraryRoot);
    snapshot.directories =
        db.fetchAll("SELECT * FROM directories ORDER BY relativePath COLLATE NOCASE", readLibraryDirectory);
    snapshot.generation = readGeneration(db);
    snapshot.removedCount = db.queryValue<std::int64_t>("SELECT COUNT(*) FROM assets WHERE removed=1").value_or(0);
    return snapshot;
}

ClipList::Record readClipRecord(const Row& row)
{
    return std::make_shared<const Clip>(readClip(row));
}

ClipList readLiveClips(Connection& db)
{
    return ClipList(db.fetchAll(clipQuery("a.removed=0" + std::string(kClipOrder)), readClipRecord));
}

// Takes the changed clips out of `clips` and merges the live ones among them back in, in
// place: both are in snapshot order, and only the records after the first one merged move.
// Records are moved, never changed, so copies that share them keep their clips.
void mergeChanges(ClipList& clips, const std::vector<std::string>& changedIDs, ClipList& changedClips)
{
    ClipList::Records& records = clips.records();
    ClipList::Records& changedRecords = changedClips.records();
    if (!changedIDs.empty()) {
        const std::unordered_set<std::string_view> changed(changedIDs.begin(), changedIDs.end());
        std::erase_if(records, [&](const ClipList::Record& clip) { return changed.contains(clip->id); });
    }
    std::size_t kept = records.size();
    std::size_t fresh = changedRecords.size();
    records.resize(kept + fresh);
    std::size_t end = records.size();
    while (fresh > 0) {
        if (kept > 0 && precedes(*changedRecords[fresh - 1], *records[kept - 1]))
            records[--end] = std::move(records[--kept]);
        else
            records[--end] = std::move(changedRecords[--fresh]);
    }
}

} // namespace

LibrarySnapshot Catalogue::snapshot() const
{
    return read([](Connection& db) {
        LibrarySnapshot snapshot = readAllButClips(db);
        snapshot.clips = readLiveClips(db);
        return snapshot;
    });
}

void Catalogue::refreshSnapshot(LibrarySnapshot& snapshot) const
{
    struct Reading {
        LibrarySnapshot current;
        // Set when every live clip was read: a root changed, and with it the status of its clips.
        bool whole = false;
        // Of every clip row changed since `snapshot`, live or not.
        std::vector<std::string> changedIDs;
    };
    Reading reading = read([&](Connection& db) {
        Reading result;
        result.current = readAllButClips(db);
        result.whole = result.current.roots != snapshot.roots;
        if (result.whole) {
            result.current.clips = readLiveClips(db);
            return result;
        }
        result.changedIDs = db.fetchAll("SELECT id FROM assets WHERE changed>=?",
                                        [](const Row& row) { return row.get<std::string>("id"); }, snapshot.generation);
        result.current.clips =
            ClipList(db.fetchAll(clipQuery("a.changed>=? AND a.removed=0" + std::string(kClipOrder)), readClipRecord,
                                 snapshot.generation));
        return result;
    });
    if (!reading.whole) {
        mergeChanges(snapshot.clips, reading.changedIDs, reading.current.clips);
        reading.current.clips = std::move(snapshot.clips);
    }
    snapshot = std::move(reading.current);
}

std::vector<PreviewFrame> Catalogue::frames(const std::string& clipID) const
{
    requireClip(clipID);
    return read([&](Connection& db) {
        return db.fetchAll("SELECT * FROM frames WHERE assetID=? ORDER BY ordinal", readPreviewFrame, clipID);
    });
}

std::optional<Clip> Catalogue::clip(const std::string& clipID) const noexcept
{
    try {
        return requireClip(clipID);
    } catch (...) {
        return std::nullopt;
    }
}

void Catalogue::discardAbandonedStaging() const
{
    for (const auto& entry : std::filesystem::directory_iterator(storageURL_))
        if (entry.path().filename().string().starts_with(".pending-"))
            std::filesystem::remove_all(entry.path());
}

} // namespace quorv
