// Where a shot made from a moment of a clip starts, how long it lasts and which still goes
// with it: the moment is the given still, else the still the search matched, else the clip's
// start (then no still: the catalogue takes the one nearest the start).
#pragma once

#include "QuorvCore/Records/Clip.h"
#include "QuorvCore/Records/PreviewFrame.h"

#include <map>
#include <optional>
#include <string>

namespace quorv {

struct ShotMomentChoice {
    double start = 0;
    double duration = 0;
    std::optional<PreviewFrame> still;
};

ShotMomentChoice chooseShotMoment(const Clip& clip, const std::optional<PreviewFrame>& given,
                                  const std::map<std::string, PreviewFrame>& matched);

} // namespace quorv
