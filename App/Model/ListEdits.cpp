/*
 * Plans the steps from one list of ids to another. Removals and insertions come from membership in
 * the two lists. For the rows in both, the longest run already in the right order stays, and the
 * others are moved one by one or, when too many, covered by a single reordering. The steps must be
 * applied as removals, then moves or reordering, then insertions, because positions in each step
 * count on the ones before.
 */
#include "App/Model/ListEdits.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace quorv {

namespace {

// Marks the elements of a longest increasing run of `sequence`: the rows that can stay while
// the others move around them.
std::vector<bool> longestIncreasingRun(const std::vector<std::size_t>& sequence)
{
    std::vector<std::size_t> tails; // per run length, the index of the smallest last value
    std::vector<std::ptrdiff_t> previous(sequence.size(), -1);
    for (std::size_t index = 0; index < sequence.size(); ++index) {
        // The values behind `tails` rise, so a binary search finds the run length this value can
        // end. For 2, 0, 1: 2 opens the first slot, 0 replaces it and 1 opens a second, so 0 and 1
        // form the run.
        const auto slot = std::lower_bound(tails.begin(), tails.end(), sequence[index],
                                           [&sequence](std::size_t tail, std::size_t value) {
                                               return sequence[tail] < value;
                                           });
        if (slot != tails.begin())
            previous[index] = std::ptrdiff_t(*(slot - 1));
        if (slot == tails.end())
            tails.push_back(index);
        else
            *slot = index;
    }
    std::vector<bool> inRun(sequence.size(), false);
    // Walks back from the end of the longest run through the predecessors; -1 marks its start and
    // also covers an empty sequence.
    for (std::ptrdiff_t index = tails.empty() ? -1 : std::ptrdiff_t(tails.back()); index >= 0;
         index = previous[std::size_t(index)])
        inRun[std::size_t(index)] = true;
    return inRun;
}

// Groups neighbouring ids that `keep` rejects into half-open ranges: a, b, c, d with only a kept
// gives {1, 4}.
template <typename Keep>
std::vector<ListEdits::Range> runs(const std::vector<std::string>& ids, Keep keep)
{
    std::vector<ListEdits::Range> found;
    for (std::size_t first = 0; first < ids.size();) {
        if (keep(ids[first])) {
            ++first;
            continue;
        }
        std::size_t end = first + 1;
        while (end < ids.size() && !keep(ids[end]))
            ++end;
        found.push_back({first, end});
        first = end;
    }
    return found;
}

// Each row out of place goes right after the row that precedes it in the new order; rows are
// taken in that order, so the preceding one is in place by then.
std::vector<ListEdits::Move> movesInto(std::vector<std::string> rows, const std::vector<std::string>& order,
                                       const std::vector<bool>& stays)
{
    std::vector<ListEdits::Move> moves;
    // Searched afresh each time, since every move shifts other rows. The caller's limit on moves
    // bounds this cost.
    const auto position = [&rows](const std::string& id) {
        return std::size_t(std::find(rows.begin(), rows.end(), id) - rows.begin());
    };
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        if (stays[rank])
            continue;
        const std::size_t from = position(order[rank]);
        const std::size_t before = rank == 0 ? 0 : position(order[rank - 1]) + 1;
        // Both positions, right in front of the row and right behind it, mean it is already in
        // place.
        if (before == from || before == from + 1)
            continue;
        moves.push_back({from, before});
        // The local copy follows each move, so the next positions fit the list as a view has it by
        // then. Turning a, b, c into c, a, b takes one move, {2, 0}.
        applyMove(rows, moves.back());
    }
    return moves;
}

} // namespace

ListEdits planListEdits(const std::vector<std::string>& current, const std::vector<std::string>& next,
                        std::size_t mostMoves)
{
    ListEdits edits;
    const std::unordered_set<std::string> nextIDs(next.begin(), next.end());
    const std::unordered_set<std::string> currentIDs(current.begin(), current.end());
    edits.removals = runs(current, [&nextIDs](const std::string& id) { return nextIDs.contains(id); });
    std::reverse(edits.removals.begin(), edits.removals.end());
    edits.insertions = runs(next, [&currentIDs](const std::string& id) { return currentIDs.contains(id); });

    // The list as it stands after the removals. Positions in the moves and the reordering refer to
    // it, not to `current`.
    std::vector<std::string> kept;
    for (const std::string& id : current)
        if (nextIDs.contains(id))
            kept.push_back(id);
    std::unordered_map<std::string, std::size_t> keptIndex;
    for (std::size_t index = 0; index < kept.size(); ++index)
        keptIndex.emplace(kept[index], index);
    std::vector<std::string> order;
    std::vector<std::size_t> sources;
    for (const std::string& id : next)
        if (const auto found = keptIndex.find(id); found != keptIndex.end()) {
            order.push_back(id);
            sources.push_back(found->second);
        }
    // `sources` gives each row's old place in the new order. Rows whose old places rise are
    // already in order among themselves, so keeping the longest such run leaves the fewest to
    // move.
    const std::vector<bool> stays = longestIncreasingRun(sources);
    const auto outOfPlace = std::size_t(std::count(stays.begin(), stays.end(), false));
    if (outOfPlace > mostMoves)
        edits.reordering = std::move(sources);
    else
        edits.moves = movesInto(std::move(kept), order, stays);
    return edits;
}

} // namespace quorv
