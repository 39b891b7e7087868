// How the clip grid divides its width: 32 px margins on each side, 24 px between covers,
// as many covers of the chosen size as fit (never fewer than two), widened to fill the row.
#pragma once

namespace quorv {

struct ShelfGeometry {
    int columns = 2;
    double cardWidth = 0;

    // Column count and card width for the offered width; the width is 0 below 88 px, where
    // two columns would need a negative card.
    static ShelfGeometry forWidth(double width, double cardSize);
    // Rows needed for `count` covers.
    int rowCount(int count) const { return columns > 0 ? (count + columns - 1) / columns : 0; }

    friend bool operator==(const ShelfGeometry&, const ShelfGeometry&) = default;
};

} // namespace quorv
