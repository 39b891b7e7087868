/*
 * Reads a track's display matrix and answers what size, angle and kind of turn it describes.
 */
#include "QuorvCore/Media/Image/DisplayTransform.h"

#include <cmath>
#include <numbers>

namespace quorv {

DisplayTransform DisplayTransform::fromMatrix(const std::int32_t matrix[9])
{
    constexpr double kFixed16 = 65536.0;
    // Skips u, v and w; 65536 becomes 1.0.
    return {matrix[0] / kFixed16, matrix[1] / kFixed16, matrix[3] / kFixed16,
            matrix[4] / kFixed16, matrix[6] / kFixed16, matrix[7] / kFixed16};
}

std::pair<double, double> DisplayTransform::displaySize(double w, double h) const
{
    // A quarter turn with b = 1 and c = -1 shows 1920 × 1080 as (-1080, 1920).
    return {a * w + c * h, b * w + d * h};
}

double DisplayTransform::rotationDegrees() const
{
    return std::atan2(b, a) * 180.0 / std::numbers::pi;
}

bool DisplayTransform::isAxisAligned() const
{
    // Exact comparison works because dividing by 65536 is exact.
    const bool straight = b == 0 && c == 0 && a != 0 && d != 0;
    const bool quarterTurn = a == 0 && d == 0 && b != 0 && c != 0;
    return straight || quarterTurn;
}

} // namespace quorv
