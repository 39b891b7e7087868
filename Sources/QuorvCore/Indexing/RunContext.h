// What the parts of one preparation run share: the catalogue, the engine's state, the run's
// progress report and the engine's error log. Made by the engine for each run.
#pragma once

#include "QuorvCore/Records/LibraryRoot.h"

#include <functional>
#include <string>

namespace quorv {

class Catalogue;
class EngineState;

struct RunContext {
    Catalogue& catalogue;
    EngineState& state;
    // Reports the run's progress to its caller, through the throttle unless forced.
    std::function<void(bool force)> report;
    // Writes one error-level line to the engine's log.
    std::function<void(const std::string& message)> log;
};

// Network sources are read under the network limits of the source-read governor.
inline bool isNetworkSource(const LibraryRoot& root)
{
    return root.sourceType == "nas";
}

} // namespace quorv
