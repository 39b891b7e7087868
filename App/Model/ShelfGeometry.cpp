#include "App/Model/ShelfGeometry.h"

#include <algorithm>
#include <cmath>

namespace quorv {

ShelfGeometry ShelfGeometry::forWidth(double width, double cardSize)
{
    ShelfGeometry geometry;
    const double fitting = (width - 40) / (cardSize + 24);
    // A non-finite or huge quotient (cardSize near -24) must not overflow the cast.
    geometry.columns = std::isfinite(fitting) ? int(std::clamp(std::trunc(fitting), 2.0, 1000.0)) : 2;
    const int columns = geometry.columns;
    geometry.cardWidth = std::max(0.0, (width - 64 - 24.0 * (columns - 1)) / columns);
    return geometry;
}

} // namespace quorv
