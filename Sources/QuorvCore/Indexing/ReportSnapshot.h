// The library snapshot a run's reports read, kept from one report to the next so that each
// reads of the clips only those changed since the one before (a full read at 100,000 clips
// would take most of a run's time). Reports may come from two threads at once: one at a time
// refreshes the snapshot and hands it on.
#pragma once

#include "QuorvCore/Records/LibrarySnapshot.h"

#include <functional>
#include <mutex>

namespace quorv {

class Catalogue;

class ReportSnapshot {
public:
    // `start`: a snapshot read from the run's catalogue, or the empty one.
    explicit ReportSnapshot(LibrarySnapshot start = {});

    // Refreshes the snapshot from the catalogue and calls `use` with it, both under the lock;
    // false, and `use` not called, when the catalogue cannot be read.
    bool refreshAndUse(const Catalogue& catalogue, const std::function<void(const LibrarySnapshot&)>& use);

private:
    // Guards snapshot_.
    std::mutex mutex_;
    LibrarySnapshot snapshot_;
};

} // namespace quorv
