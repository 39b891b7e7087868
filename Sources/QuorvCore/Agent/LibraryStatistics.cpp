/*
 * Gathers the library's statistics from one snapshot plus live catalogue reads. Roots, clip counts
 * and the generation come from the snapshot; refresh times, embeddings, stills and preparation
 * status are asked of the catalogue afterwards. The shorter overload only takes the snapshot and
 * hands it on.
 */
#include "QuorvCore/Agent/LibraryStatistics.h"

#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Search/CLIPEncoder.h"

namespace quorv::QuorvMCP {

namespace {

// Makes one catalogue read per clip, so the cost grows with the library. With clips of 4 and 6
// stills and a removed one between them, the removed clip throws before anything is added and the
// result is 10.
std::int64_t overviewFrameCount(const Catalogue& catalogue, const ClipList& clips)
{
    std::int64_t count = 0;
    for (const Clip& clip : clips) {
        try {
            count += static_cast<std::int64_t>(catalogue.frames(clip.id).size());
        } catch (const ContentAccessError& error) {
            // Removed since the snapshot: it has no stills to count, and a clip vanishing
            // while an agent asks must not make the whole statistics fail.
            if (error.code() != ContentAccessError::Code::unknownClip
                && error.code() != ContentAccessError::Code::sourceRemoved)
                throw;
        }
    }
    return count;
}

} // namespace

Stats stats(const Catalogue& catalogue, bool modelAvailable)
{
    return stats(catalogue, catalogue.snapshot(), modelAvailable);
}

Stats stats(const Catalogue& catalogue, const LibrarySnapshot& snapshot, bool modelAvailable)
{
    Stats result;
    for (const LibraryRoot& root : snapshot.roots) {
        Stats::Root entry{
            .id = root.id,
            .name = root.name,
            .path = root.path,
            .available = root.available,
            .sourceType = root.sourceType,
            .connectionState = root.connectionState,
            .lastSuccessfulRefresh = catalogue.lastSuccessfulRefresh(root.id),
            .recovery = std::nullopt,
        };
        // Only an unavailable root carries recovery advice; for the others it stays empty.
        if (!root.available)
            entry.recovery = Stats::kRecovery;
        result.roots.push_back(std::move(entry));
    }
    result.clips = snapshot.inventoryCount();
    result.ready = snapshot.ready();
    result.failures = snapshot.failures();
    result.unavailable = snapshot.unavailable();
    result.inventory = snapshot.inventoryCount();
    result.removed = snapshot.removedCount;
    result.generation = snapshot.generation;
    result.visualModel = std::string(CLIPEncoder::modelID);
    // Counts embeddings under the current model's ID, so `visualModel` must be set first.
    result.visualFrames = catalogue.embeddingCount(result.visualModel);
    result.overviewFrames = overviewFrameCount(catalogue, snapshot.clips);
    result.modelAvailable = modelAvailable;
    result.preparation = catalogue.preparationStatus();
    return result;
}

} // namespace quorv::QuorvMCP
