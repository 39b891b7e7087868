/*
 * Computes still sizes, resamples RGB pictures and turns them upright. The three operations are
 * independent and share no state; both picture operations leave their input untouched and return a
 * plain copy when there is nothing to change.
 */
#include "QuorvCore/Media/Internal/ImageOps.h"

#include "QuorvCore/Media/Internal/FFmpegHandles.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quorv::media {

namespace {

int sign(double value)
{
    return (value > 0) - (value < 0);
}

} // namespace

std::pair<int, int> fitWithin(double width, double height, int boxWidth, int boxHeight)
{
    // The tighter side decides and 1.0 prevents enlarging: 1920 × 1080 in a 320 × 320 box scales
    // by 1/6 to 320 × 180. A very flat picture could round to 0, hence the minimum of 1 per side.
    const double scale = std::min({1.0, boxWidth / width, boxHeight / height});
    return {std::max(1, static_cast<int>(std::lround(width * scale))),
            std::max(1, static_cast<int>(std::lround(height * scale)))};
}

RGBImage resized(const RGBImage& image, int width, int height)
{
    if (image.width == width && image.height == height)
        return image;
    ScaleContextPtr scaler(sws_getContext(image.width, image.height, AV_PIX_FMT_RGB24, width, height,
                                          AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler)
        throw std::runtime_error("Unable to resample a still");
    RGBImage result(width, height);
    const uint8_t* source[] = {image.pixels.data()};
    const int sourceStride[] = {image.stride()};
    uint8_t* destination[] = {result.pixels.data()};
    const int destinationStride[] = {result.stride()};
    sws_scale(scaler.get(), source, sourceStride, 0, image.height, destination, destinationStride);
    return result;
}

RGBImage oriented(const RGBImage& image, const DisplayTransform& transform)
{
    if (!transform.isAxisAligned())
        return image;
    // Only the direction of each coefficient matters here; any scaling in the transform is
    // dropped.
    const int a = sign(transform.a), b = sign(transform.b), c = sign(transform.c), d = sign(transform.d);
    if (a == 1 && d == 1)
        return image;
    const bool quarterTurn = a == 0;
    const int w = image.width, h = image.height;
    RGBImage result(quarterTurn ? h : w, quarterTurn ? w : h);
    // The stored pixel (x, y) is shown at (a·x + c·y, b·x + d·y), moved back into the frame.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Exactly one stored axis feeds each shown axis, and a negative sign counts from the
            // far edge. With b = 1 and c = -1, a 4 × 2 picture becomes 2 × 4 and its top-left
            // pixel (0, 0) lands at (1, 0), the top right.
            const int shownX = a == 1 ? x : a == -1 ? w - 1 - x : c == 1 ? y : h - 1 - y;
            const int shownY = d == 1 ? y : d == -1 ? h - 1 - y : b == 1 ? x : w - 1 - x;
            std::copy_n(image.pixel(x, y), 3, result.pixel(shownX, shownY));
        }
    }
    return result;
}

} // namespace quorv::media
