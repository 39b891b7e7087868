// A library snapshot as the model applies it: the snapshot itself, shared and immutable,
// with its counts and an index of clips, roots and folders by id, all computed once when it is built
// (on a background thread: at 100,000 clips that is not main-thread work). Copies are cheap.
#pragma once

#include "QuorvCore/Records/LibrarySnapshot.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quorv {

class AppliedSnapshot {
public:
    struct Counts {
        std::int64_t ready = 0;
        std::int64_t failures = 0;
        std::int64_t unavailable = 0;
        std::int64_t pending = 0;
        std::int64_t inventory = 0;
    };

    // The empty snapshot shown before the first read (generation 0).
    AppliedSnapshot();
    explicit AppliedSnapshot(LibrarySnapshot snapshot);

    const LibrarySnapshot& snapshot() const;
    std::int64_t generation() const { return snapshot().generation; }
    const Counts& counts() const;
    // The clip, root or folder with that id, or null.
    const Clip* clip(const std::string& id) const;
    const LibraryRoot* root(const std::string& id) const;
    const LibraryDirectory* directory(const std::string& id) const;

private:
    struct Data;
    std::shared_ptr<const Data> data_;
};

} // namespace quorv
