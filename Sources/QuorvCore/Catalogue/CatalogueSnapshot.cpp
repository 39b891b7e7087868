// The library snapshot (roots, folders, live clips, removed count and change counter in one
// read), the reads of one clip and of its stills, and the removal of staging folders that an
// interrupted run left behind.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/Database/ClipSelect.h"
#include "QuorvCore/Catalogue/Database/RecordRows.h"

namespace quorv {

LibrarySnapshot Catalogue::snapshot() const
{
    return read([](Connection& db) {
        LibrarySnapshot snapshot;
        snapshot.roots = db.fetchAll("SELECT * FROM roots ORDER BY name", readLibraryRoot);
        snapshot.directories =
            db.fetchAll("SELECT * FROM directories ORDER BY relativePath COLLATE NOCASE", readLibraryDirectory);
        snapshot.clips = db.fetchAll(clipQuery("a.removed=0 ORDER BY a.rootID, a.directory COLLATE NOCASE, "
                                               "a.relativePath COLLATE NOCASE"),
                                     readClip);
        snapshot.generation = readGeneration(db);
        snapshot.removedCount = db.queryValue<std::int64_t>("SELECT COUNT(*) FROM assets WHERE removed=1").value_or(0);
        return snapshot;
    });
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
