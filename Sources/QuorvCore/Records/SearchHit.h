// One result of a metadata or visual search; its identity is its clip's id.
#pragma once

#include "QuorvCore/Records/Clip.h"
#include "QuorvCore/Records/PreviewFrame.h"

#include <optional>
#include <string>

namespace quorv {

struct SearchHit {
    Clip clip;
    // The still that matched best and its similarity (visual search only).
    std::optional<PreviewFrame> frame;
    std::optional<float> score;

    const std::string& id() const { return clip.id; }
};

} // namespace quorv
