// A ready-made sequence proposed on the discover page: a scene template filled with the
// library's best-matching clips. Its id is derived from the title and the clips at their
// revisions, so a dismissal or a saved shotlist stays attached while the same clips match and
// lapses once one of them changes.
#pragma once

#include "QuorvCore/Records/SearchHit.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorv {

struct DiscoveryIdea {
    // 64 lower-case hexadecimal digits (see discoveryIdeaID).
    std::string id;
    std::string title;
    std::string description;
    std::string category;
    // Three to five visual hits in search order, each with its best still and score.
    std::vector<SearchHit> hits;
    // The shotlist this idea was saved as, while the catalogue remembers one.
    std::optional<std::string> savedShotlistID;

    // Approximate preview length in seconds: per hit, up to 3 s from its still's moment to
    // the clip's end (from 0 without a still); negative or undefined spans count 0.
    double duration() const;
};

// Fewest and most hits an idea shows, and the lowest score a hit needs.
inline constexpr std::size_t kMinimumIdeaHits = 3;
inline constexpr std::size_t kMaximumIdeaHits = 5;
inline constexpr float kMinimumIdeaScore = 0.25f;

// Whether a search hit may appear in an idea: it has a score of at least 0.25 (compared in
// single precision) and its clip a duration above 0.
bool isDiscoveryHit(const SearchHit& hit);

// The hits an idea shows: the qualifying ones in search order, at most five; empty when
// fewer than three qualify.
std::vector<SearchHit> discoveryHits(const std::vector<SearchHit>& hits);

// SHA-256 of the title directly followed by the hits as "clipID:revision" joined with "|".
std::string discoveryIdeaID(std::string_view title, const std::vector<SearchHit>& hits);

// Where a saved idea's shot of one hit starts and how long it lasts: at the still's moment
// but no later than 0.05 s before the clip's end (and not before 0), for at most 3 s.
struct ShotMoment {
    double start = 0;
    double duration = 0;
};
ShotMoment discoveryShotMoment(double clipDuration, double stillTime);

} // namespace quorv
