/*
 * Turns a step of one place into an insertion point, without changing the list.
 */
#include "App/Model/ShotMoves.h"

#include <algorithm>

namespace quorv {

std::optional<ShotMoveTarget> shotMoveTarget(const std::vector<ShotEntry>& shots, const std::string& shotID,
                                             ShotMove move)
{
    const auto found = std::ranges::find(shots, shotID, &ShotEntry::id);
    if (found == shots.end())
        return std::nullopt;
    const std::size_t index = std::size_t(found - shots.begin());
    if (move == ShotMove::Earlier) {
        if (index == 0)
            return std::nullopt;
        return ShotMoveTarget{shots[index - 1].id};
    }
    if (index + 1 >= shots.size())
        return std::nullopt;
    // In A B C D, B moves later by going before D, since before C is where it already stands. C
    // finds nothing two places on, so it goes to the end.
    if (index + 2 < shots.size())
        return ShotMoveTarget{shots[index + 2].id};
    return ShotMoveTarget{std::nullopt};
}

} // namespace quorv
