// The library statistics operation behind library_stats and the statistics resource. Its
// reads are separate, so counts may come from slightly different moments.
#pragma once

#include "QuorvCore/Agent/Stats.h"

namespace quorv {

class Catalogue;
struct LibrarySnapshot;

namespace QuorvMCP {

// A snapshot, then the statistics of it. `modelAvailable` says whether both visual-search
// model files are present. Throws the catalogue's errors.
Stats stats(const Catalogue& catalogue, bool modelAvailable);

// The statistics of a snapshot already read. A clip removed since the snapshot was read
// only leaves its stills out of overviewFrames; every other error is thrown.
Stats stats(const Catalogue& catalogue, const LibrarySnapshot& snapshot, bool modelAvailable);

} // namespace QuorvMCP
} // namespace quorv
