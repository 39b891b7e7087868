// Progress of a preparation run as the window and agent jobs see it; filled by the indexing
// engine. Default-constructed it is the zero progress both sides start from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorv {

struct IndexProgress {
    // The run is in its scanning phase.
    bool discovering = false;
    bool running = false;
    std::string currentFolder;
    std::string currentClip;
    // Video files discovered so far in this run.
    std::int64_t discovered = 0;
    // Clips in the library, ready clips and failed clips when last counted.
    std::int64_t total = 0;
    std::int64_t ready = 0;
    std::int64_t failures = 0;
    std::int64_t processedThisRun = 0;
    // Clips present now that were not present when the run started.
    std::int64_t addedThisRun = 0;
    std::vector<std::string> scanWarnings;
    // Seconds since the run started.
    double elapsed = 0;

    friend bool operator==(const IndexProgress&, const IndexProgress&) = default;
};

} // namespace quorv
