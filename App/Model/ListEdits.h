// The steps that turn a list model's rows, known by id, into a new list: removals, then moves
// of the rows out of place (as few as can be), then insertions. Views keep the delegates of
// moved rows; when many rows are out of place, one reordering replaces the moves, since a view
// handles a single layout change faster than hundreds of moves.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quorv {

struct ListEdits {
    // Rows [first, end) in the list as it stands when the step is taken.
    struct Range {
        std::size_t first = 0;
        std::size_t end = 0;
        bool operator==(const Range&) const = default;
    };
    // The row at `from` goes before the row now at `before` (a list model's move semantics).
    struct Move {
        std::size_t from = 0;
        std::size_t before = 0;
        bool operator==(const Move&) const = default;
    };

    // Back to front, so each range reads in the list as the previous removals left it.
    std::vector<Range> removals;
    std::vector<Move> moves;
    // Instead of `moves`: for each position after reordering, the position it comes from.
    std::optional<std::vector<std::size_t>> reordering;
    // Front to back, in the new list's positions.
    std::vector<Range> insertions;
};

// Takes one move on a list of rows as a list model takes it.
template <typename Row>
void applyMove(std::vector<Row>& rows, ListEdits::Move move)
{
    const auto at = [&rows](std::size_t index) { return rows.begin() + std::ptrdiff_t(index); };
    if (move.from < move.before)
        std::rotate(at(move.from), at(move.from + 1), at(move.before));
    else
        std::rotate(at(move.before), at(move.from), at(move.from + 1));
}

// Ids are unique within each list. More than `mostMoves` rows out of place gives a reordering.
ListEdits planListEdits(const std::vector<std::string>& current, const std::vector<std::string>& next,
                        std::size_t mostMoves);

} // namespace quorv
