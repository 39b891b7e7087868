// One progress report of a run: through the throttle unless forced, with the run's report
// snapshot refreshed for it and the progress counted from that snapshot. A snapshot that
// cannot be read skips the report. The throttle's interval counts again from the report's
// delivery.
#pragma once

#include "QuorvCore/Records/IndexProgress.h"
#include "QuorvCore/Records/LibrarySnapshot.h"

#include <functional>

namespace quorv {

class Catalogue;
class EngineState;
class ReportSnapshot;

// Receives a report's snapshot and progress; it must not throw.
using ProgressUpdate = std::function<void(const LibrarySnapshot& snapshot, const IndexProgress& progress)>;

// `started` is the run's start on the throttle's clock.
void deliverProgressReport(const Catalogue& catalogue, EngineState& state, ReportSnapshot& snapshot,
                           const ProgressUpdate& update, bool force, double started);

} // namespace quorv
