/*
 * Computes tile rectangles and a picture height from a layout number, a hit count and a width.
 * Heights depend on the layout and the count alone, while the width only stretches tiles and never
 * makes them narrower than 0.
 */
#include "App/Model/DiscoveryPicture.h"

#include <algorithm>

namespace quorv {

namespace {

constexpr double kStripHeight = 225;
constexpr double kStripSpacing = 4;
constexpr double kLeadHeight = 316;
constexpr double kGridTileHeight = 155;
constexpr double kGap = 6;

DiscoveryPicture strip(int hitCount, double width)
{
    DiscoveryPicture picture;
    picture.height = kStripHeight;
    // An empty strip keeps its height of 225, and returning here also avoids dividing by a count
    // of 0.
    if (hitCount <= 0)
        return picture;
    // Three hits in a width of 608 give (608 - 8) / 3 = 200 each, at x 0, 204 and 408.
    const double tileWidth = std::max(0.0, (width - kStripSpacing * (hitCount - 1)) / hitCount);
    for (int index = 0; index < hitCount; ++index)
        picture.tiles.emplace_back(index * (tileWidth + kStripSpacing), 0, tileWidth, kStripHeight);
    return picture;
}

DiscoveryPicture leadAndGrid(bool leadOnRight, int hitCount, double width)
{
    DiscoveryPicture picture;
    if (hitCount <= 0)
        return picture;
    const double half = std::max(0.0, (width - kGap) / 2);
    const int supporting = hitCount - 1;
    // Rounded up so an odd last tile gets its own row: 3 tiles make 2 rows, 316 high like the
    // lead, and 5 make 3 rows, 477 high, which then sets the picture's height.
    const int rows = (supporting + 1) / 2;
    const double gridHeight = rows > 0 ? rows * kGridTileHeight + (rows - 1) * kGap : 0;
    picture.height = std::max(kLeadHeight, gridHeight);

    const double leadX = leadOnRight ? half + kGap : 0;
    const double gridX = leadOnRight ? 0 : half + kGap;
    picture.tiles.emplace_back(leadX, (picture.height - kLeadHeight) / 2, half, kLeadHeight);
    const double columnWidth = std::max(0.0, (half - kGap) / 2);
    const double gridY = (picture.height - gridHeight) / 2;
    for (int cell = 0; cell < supporting; ++cell)
        picture.tiles.emplace_back(gridX + (cell % 2) * (columnWidth + kGap),
                                   gridY + (cell / 2) * (kGridTileHeight + kGap), columnWidth, kGridTileHeight);
    return picture;
}

} // namespace

DiscoveryPicture DiscoveryPicture::lay(int layout, int hitCount, double width)
{
    if (layout == 1)
        return strip(hitCount, width);
    // Layout numbers other than 1 and 2 also end here, with the lead on the left.
    return leadAndGrid(layout == 2, hitCount, width);
}

} // namespace quorv
