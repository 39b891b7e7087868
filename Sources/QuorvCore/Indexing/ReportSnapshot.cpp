/*
 * Keeps one snapshot between reports and lends it by reference, so the callback must copy whatever
 * it needs after returning.
 */
#include "QuorvCore/Indexing/ReportSnapshot.h"

#include "QuorvCore/Catalogue/Catalogue.h"

#include <utility>

namespace quorv {

ReportSnapshot::ReportSnapshot(LibrarySnapshot start) : snapshot_(std::move(start)) {}

bool ReportSnapshot::refreshAndUse(const Catalogue& catalogue,
                                   const std::function<void(const LibrarySnapshot&)>& use)
{
    std::lock_guard lock(mutex_);
    try {
        catalogue.refreshSnapshot(snapshot_);
    } catch (...) {
        return false;
    }
    // Outside the try, so an exception from the callback is not mistaken for a failed read.
    use(snapshot_);
    return true;
}

} // namespace quorv
