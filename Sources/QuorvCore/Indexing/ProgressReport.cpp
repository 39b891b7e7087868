/*
 * Runs on the calling thread and calls the receiver while the report snapshot's lock is held, so a
 * receiver must not start another report itself.
 */
#include "QuorvCore/Indexing/ProgressReport.h"

#include "QuorvCore/Indexing/EngineState.h"
#include "QuorvCore/Indexing/ReportSnapshot.h"

namespace quorv {

void deliverProgressReport(const Catalogue& catalogue, EngineState& state, ReportSnapshot& snapshot,
                           const ProgressUpdate& update, bool force, double started)
{
    const std::optional<double> now = state.passThrottle(force);
    if (!now)
        return;
    snapshot.refreshAndUse(catalogue, [&](const LibrarySnapshot& current) {
        const IndexProgress progress = state.countedProgress(current, *now, started);
        if (update)
            update(current, progress);
    });
    // Reached even when the refresh returned false, so a skipped report is marked as delivered
    // too.
    state.reportDelivered();
}

} // namespace quorv
