#include "QuorvCore/Indexing/ProgressReport.h"

#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Indexing/EngineState.h"

namespace quorv {

void deliverProgressReport(const Catalogue& catalogue, EngineState& state, const ProgressUpdate& update, bool force,
                           double started)
{
    const std::optional<double> now = state.passThrottle(force);
    if (!now)
        return;
    LibrarySnapshot snapshot;
    try {
        snapshot = catalogue.snapshot();
    } catch (...) {
        state.reportDelivered();
        return;
    }
    const IndexProgress progress = state.countedProgress(snapshot, *now, started);
    if (update)
        update(snapshot, progress);
    state.reportDelivered();
}

} // namespace quorv
