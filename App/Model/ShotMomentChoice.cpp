/*
 * Settles the still first, since its actual time and the clip's duration decide the start and
 * length.
 */
#include "App/Model/ShotMomentChoice.h"

#include "QuorvCore/Records/DiscoveryIdea.h"

namespace quorv {

ShotMomentChoice chooseShotMoment(const Clip& clip, const std::optional<PreviewFrame>& given,
                                  const std::map<std::string, PreviewFrame>& matched)
{
    std::optional<PreviewFrame> still = given;
    if (!still)
        if (const auto found = matched.find(clip.id); found != matched.end())
            still = found->second;
    // Without a still the time passed is 0, and the result's still stays empty.
    const ShotMoment moment = discoveryShotMoment(clip.duration, still ? still->actual : 0);
    return {moment.start, moment.duration, std::move(still)};
}

} // namespace quorv
