#include "QuorvCore/Media/Image/RGBImage.h"

#include <algorithm>

namespace quorv {

namespace {

int sign(double value)
{
    return (value > 0) - (value < 0);
}

} // namespace

RGBImage oriented(const RGBImage& image, const DisplayTransform& transform)
{
    if (!transform.isAxisAligned())
        return image;
    const int a = sign(transform.a), b = sign(transform.b), c = sign(transform.c), d = sign(transform.d);
    if (a == 1 && d == 1)
        return image;
    const bool quarterTurn = a == 0;
    const int w = image.width, h = image.height;
    RGBImage result(quarterTurn ? h : w, quarterTurn ? w : h);
    // The stored pixel (x, y) is shown at (a·x + c·y, b·x + d·y), moved back into the frame.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int shownX = a == 1 ? x : a == -1 ? w - 1 - x : c == 1 ? y : h - 1 - y;
            const int shownY = d == 1 ? y : d == -1 ? h - 1 - y : b == 1 ? x : w - 1 - x;
            std::copy_n(image.pixel(x, y), 3, result.pixel(shownX, shownY));
        }
    }
    return result;
}

} // namespace quorv
