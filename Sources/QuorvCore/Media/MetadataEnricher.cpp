#include "QuorvCore/Media/MetadataEnricher.h"

#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Media/MediaProcessor.h"
#include "QuorvCore/Records/LibrarySnapshot.h"
#include "QuorvCore/Support/Cancelled.h"

#include <algorithm>

namespace quorv {

namespace {

MetadataEnricher::Reader processorReader()
{
    return [](const std::filesystem::path& file, std::stop_token stop) { return MediaProcessor().metadata(file, std::move(stop)); };
}

bool hasAvailableRoot(const LibrarySnapshot& snapshot, const std::string& rootID)
{
    return std::any_of(snapshot.roots.begin(), snapshot.roots.end(),
                       [&](const LibraryRoot& root) { return root.id == rootID && root.available; });
}

// True while the clip has no stored metadata for its revision. A clip removed or deleted
// since the snapshot needs none: it is passed over, and the run goes on.
bool needsMetadata(const Catalogue& catalogue, const Clip& clip)
{
    try {
        return !catalogue.metadata(clip);
    } catch (const ContentAccessError& error) {
        if (error.code() == ContentAccessError::Code::unknownClip || error.code() == ContentAccessError::Code::sourceRemoved)
            return false;
        throw;
    }
}

} // namespace

MetadataEnricher::MetadataEnricher(Catalogue& catalogue, Options options)
    : catalogue_(catalogue), options_(std::move(options))
{
    if (!options_.reader)
        options_.reader = processorReader();
}

MetadataEnricher::MetadataEnricher(Catalogue& catalogue) : MetadataEnricher(catalogue, Options{}) {}

void MetadataEnricher::run(const std::function<void()>& update, std::stop_token stop)
{
    std::lock_guard runLock(runMutex_);
    const LibrarySnapshot snapshot = catalogue_.snapshot();
    for (const Clip& clip : snapshot.clips) {
        if (clip.status != "ready")
            continue;
        throwIfCancelled(stop);
        if (!needsMetadata(catalogue_, clip) || !hasAvailableRoot(snapshot, clip.rootID))
            continue;
        try {
            // The file read is the one whose location was just verified, so a source that
            // moved or was remounted elsewhere never lends another file's metadata.
            const std::filesystem::path file = catalogue_.playableURL(clip, stop);
            const MediaMetadata metadata = catalogue_.sourceIO().mediaRead(
                clip.rootID, options_.readLimit,
                [reader = options_.reader, file](std::stop_token readStop) { return reader(file, readStop); }, stop);
            if (catalogue_.playableURL(clip, stop) != file)
                continue;
            catalogue_.saveMetadata(metadata, clip);
        } catch (const Cancelled&) {
            if (stop.stop_requested())
                throw;
            continue;
        } catch (const std::exception&) {
            continue;
        }
        update();
    }
}

} // namespace quorv
