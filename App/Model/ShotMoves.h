// The targets of a shot tile's "Move earlier" and "Move later": the entry the shot must stand
// before once moved, or none for the end of the list.
#pragma once

#include "QuorvCore/Records/ShotEntry.h"

#include <optional>
#include <string>
#include <vector>

namespace quorv {

enum class ShotMove { Earlier, Later };

struct ShotMoveTarget {
    // The id the shot goes before; none: to the end.
    std::optional<std::string> before;
};

// None when the shot is not in the list or already first (earlier) or last (later).
// Earlier: before the previous entry. Later: before the entry two places on, or to the end
// from the second-to-last place.
std::optional<ShotMoveTarget> shotMoveTarget(const std::vector<ShotEntry>& shots, const std::string& shotID,
                                             ShotMove move);

} // namespace quorv
