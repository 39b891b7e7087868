/*
 * Turns search hits into an idea's content and measures it. Hits pass through isDiscoveryHit into
 * discoveryHits, and the kept list can then be hashed into an id and turned into shot ranges. List
 * order counts throughout: it decides which hits fill the places, and the same clips in another
 * order give another id.
 */
#include "QuorvCore/Records/DiscoveryIdea.h"

#include "QuorvCore/Support/SHA256.h"

#include <algorithm>

namespace quorv {

namespace {

constexpr double kShotLength = 3.0;
constexpr double kLastShotStartBeforeEnd = 0.05;

double stillTime(const SearchHit& hit)
{
    return hit.frame ? hit.frame->actual : 0.0;
}

} // namespace

double DiscoveryIdea::duration() const
{
    double total = 0;
    for (const SearchHit& hit : hits) {
        const double span = std::min(hit.clip.duration - stillTime(hit), kShotLength);
        // NaN fails the comparison and counts 0 like a negative span.
        if (span > 0)
            total += span;
    }
    return total;
}

bool isDiscoveryHit(const SearchHit& hit)
{
    // A NaN score or duration fails its comparison, so such a hit is refused.
    return hit.score && *hit.score >= kMinimumIdeaScore && hit.clip.duration > 0;
}

std::vector<SearchHit> discoveryHits(const std::vector<SearchHit>& hits)
{
    std::vector<SearchHit> kept;
    for (const SearchHit& hit : hits) {
        if (kept.size() == kMaximumIdeaHits)
            break;
        if (isDiscoveryHit(hit))
            kept.push_back(hit);
    }
    if (kept.size() < kMinimumIdeaHits)
        kept.clear();
    return kept;
}

std::string discoveryIdeaID(std::string_view title, const std::vector<SearchHit>& hits)
{
    std::string text(title);
    for (std::size_t index = 0; index < hits.size(); ++index) {
        if (index > 0)
            text += '|';
        text += hits[index].clip.id + ':' + std::to_string(hits[index].clip.revision);
    }
    return sha256Hex(text);
}

ShotMoment discoveryShotMoment(double clipDuration, double stillTime)
{
    // A 10 s clip with its still at 9.98 s starts at 9.95 and lasts 0.05 s; a 0.03 s clip starts
    // at 0 and lasts 0.03 s.
    const double start = std::min(std::max(clipDuration - kLastShotStartBeforeEnd, 0.0), stillTime);
    return {start, std::min(clipDuration - start, kShotLength)};
}

} // namespace quorv
