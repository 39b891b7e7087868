// The archive's most recently added clips: by `added`, newest first; equal times by file
// name (the canonical composition compared by code point); then in library order. One pass
// over the library, keeping the best few, so a library of 100,000 clips is never sorted.
#pragma once

#include "QuorvCore/Records/ClipList.h"

#include <cstddef>
#include <vector>

namespace quorv {

inline constexpr std::size_t kRecentClipCount = 8;

std::vector<Clip> selectRecentClips(const ClipList& clips, std::size_t count = kRecentClipCount);

// The sample stills shown for a recent clip: of its stills in order, those at positions 1, 5
// and 9 that exist.
template <class Still>
std::vector<Still> sampleStills(const std::vector<Still>& stills)
{
    std::vector<Still> samples;
    for (std::size_t position : {1, 5, 9})
        if (position < stills.size())
            samples.push_back(stills[position]);
    return samples;
}

} // namespace quorv
