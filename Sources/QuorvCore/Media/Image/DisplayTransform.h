// The affine transform a video track asks to be shown with, as stored in its track header:
// a point (x, y) of the stored picture is shown at (a·x + c·y + tx, b·x + d·y + ty), with y
// growing downwards.
#pragma once

#include <cstdint>
#include <utility>

namespace quorv {

struct DisplayTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // From FFmpeg's display-matrix side data: nine 32-bit values in file order
    // (a, b, u, c, d, v, tx, ty, w), 16.16 fixed point except u, v and w.
    static DisplayTransform fromMatrix(const std::int32_t matrix[9]);

    // The size (width, height) of a stored picture of w × h once shown; may be negative
    // or fractional, callers round the absolute values.
    std::pair<double, double> displaySize(double w, double h) const;

    // atan2(b, a) in degrees.
    double rotationDegrees() const;

    // True when the transform only swaps and mirrors axes, which is what stills honour;
    // any other transform (a free rotation or a shear) leaves the picture as stored.
    bool isAxisAligned() const;
};

} // namespace quorv
