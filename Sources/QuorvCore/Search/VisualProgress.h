// Where a visual-search preparation stands, as reported to its caller.
#pragma once

#include <cstdint>
#include <string>

namespace quorv {

struct VisualProgress {
    // Stills looked at so far in this run, whether they needed work or not.
    std::int64_t completed = 0;
    // Stills of every clip taken into the run.
    std::int64_t total = 0;
    // Stills whose embedding could not be computed or stored.
    std::int64_t failures = 0;
    // File name without extension of the clip being worked on; empty before the first.
    std::string currentClip;

    friend bool operator==(const VisualProgress&, const VisualProgress&) = default;
};

} // namespace quorv
