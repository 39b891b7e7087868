// A library snapshot as the model applies it: the snapshot itself, shared and immutable,
// with what the views derive from all of its clips (counts, most recent clips, codecs, clips
// per source) and an index of clips, roots and folders by id, all computed once when it is
// built, on a background thread: at 100,000 clips that is not main-thread work. Copies are
// cheap; the last one frees the snapshot on the release thread (BackgroundRelease.h).
#pragma once

#include "QuorvCore/Records/LibrarySnapshot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorv {

class AppliedSnapshot {
public:
    struct Counts {
        std::int64_t ready = 0;
        std::int64_t failures = 0;
        std::int64_t unavailable = 0;
        std::int64_t pending = 0;
        std::int64_t inventory = 0;
        std::int64_t favorites = 0;
    };

    // The empty snapshot shown before the first read (generation 0).
    AppliedSnapshot();
    explicit AppliedSnapshot(LibrarySnapshot snapshot);

    const LibrarySnapshot& snapshot() const;
    std::int64_t generation() const { return snapshot().generation; }
    const Counts& counts() const;
    // The archive's most recently added clips (RecentClips.h).
    const std::vector<Clip>& recentClips() const;
    // The distinct codecs of the clips (CodecList.h).
    const std::vector<std::string>& codecs() const;
    // The number of clips of the source with that id.
    std::int64_t clipCount(const std::string& rootID) const;
    // The clip, root or folder with that id, or null.
    const Clip* clip(const std::string& id) const;
    const LibraryRoot* root(const std::string& id) const;
    const LibraryDirectory* directory(const std::string& id) const;

private:
    struct Data;
    std::shared_ptr<const Data> data_;
};

} // namespace quorv
