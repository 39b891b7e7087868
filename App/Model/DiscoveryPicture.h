// Where a discovery card puts the tiles of its hits. Layout 1 is a strip of equal tiles,
// 225 high and 4 apart. Layouts 0 and 2 split the width evenly (6 apart) between the lead
// tile of the first hit, 316 high, and a two-column grid of the other hits, 155 high and 6
// apart, centred beside it: the lead on the left in 0, on the right in 2; without hits they
// show nothing.
#pragma once

#include <QRectF>

#include <vector>

namespace quorv {

struct DiscoveryPicture {
    // In hit order, in the picture area's coordinates.
    std::vector<QRectF> tiles;
    double height = 0;

    static DiscoveryPicture lay(int layout, int hitCount, double width);
};

} // namespace quorv
