// The whole library as the window sees it, read in one transaction; default-constructed it
// is the empty snapshot shown before the first read.
#pragma once

#include "QuorvCore/Records/ClipList.h"
#include "QuorvCore/Records/LibraryDirectory.h"
#include "QuorvCore/Records/LibraryRoot.h"

#include <cstdint>
#include <vector>

namespace quorv {

struct LibrarySnapshot {
    std::vector<LibraryRoot> roots;
    std::vector<LibraryDirectory> directories;
    // Every clip that is not soft-deleted; copies of the snapshot share the records.
    ClipList clips;
    std::int64_t removedCount = 0;
    // The change counter when the snapshot was read.
    std::int64_t generation = 0;

    // Counts derived from the clips' status words on every call.
    std::int64_t ready() const;
    std::int64_t failures() const;
    // Clips whose file or root is missing.
    std::int64_t unavailable() const;
    // Clips pending or running.
    std::int64_t pending() const;
    std::int64_t inventoryCount() const;
};

} // namespace quorv
