/*
 * Computes target sizes and resamples RGB pictures. General resizing goes to swscale with a
 * bicubic filter, while the square crop is filtered here in two passes, first along rows and then
 * along columns. Both passes take their weights from one per-axis table builder, which also
 * centres the crop.
 */
#include "QuorvCore/Media/Image/RGBImage.h"

#include "QuorvCore/Media/Internal/RGBScaling.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quorv {

namespace {

// The source pixels one target pixel along an axis is made of, with their weights.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// Builds one entry per target pixel. The scaled source is centred on the target, so origin is
// negative when the source overhangs. With 400 source pixels, scale 0.5 and 100 target pixels,
// origin is -50, and target 0 covers source 100 to 102: pixels 100 and 101, at weight 0.5 each.
std::vector<Taps> axisTaps(int sourceLength, double scale, int targetLength)
{
    const double origin = (targetLength - scale * sourceLength) / 2.0;
    std::vector<Taps> axis(static_cast<std::size_t>(targetLength));
    for (int target = 0; target < targetLength; ++target) {
        Taps& taps = axis[static_cast<std::size_t>(target)];
        if (scale < 1.0) {
            // the source span [begin, end) this target pixel covers, each pixel by its overlap
            const double begin = std::clamp((target - origin) / scale, 0.0, double(sourceLength));
            // Using begin as the lower bound keeps the span from running backwards after clamping.
            const double end = std::clamp((target + 1 - origin) / scale, begin, double(sourceLength));
            taps.first = std::min(static_cast<int>(std::floor(begin)), sourceLength - 1);
            // The end is exclusive, hence the minus one after rounding up. The outer max keeps at
            // least one tap even if the span is empty.
            const int last = std::max(taps.first, static_cast<int>(std::ceil(end)) - 1);
            for (int source = taps.first; source <= last; ++source) {
                const double overlap = std::min(end, source + 1.0) - std::max(begin, double(source));
                taps.weights.push_back(static_cast<float>(std::max(overlap, 0.0)));
            }
        } else {
            // linear between the two nearest source pixel centres
            const double centre = std::clamp((target + 0.5 - origin) / scale - 0.5, 0.0, double(sourceLength - 1));
            taps.first = static_cast<int>(std::floor(centre));
            const float fraction = static_cast<float>(centre - taps.first);
            taps.weights = {1.0f - fraction};
            // On the last source pixel the fraction is 0 and there is no right-hand neighbour to
            // read.
            if (taps.first + 1 < sourceLength)
                taps.weights.push_back(fraction);
        }
        float sum = 0.0f;
        for (float weight : taps.weights)
            sum += weight;
        // If no weight is left, the first pixel counts fully; setting sum as well keeps the
        // division below from dividing by zero.
        if (sum <= 0.0f)
            taps.weights.assign(1, sum = 1.0f);
        // Weights adding up to 1 keep a flat colour at its own level, also where a span was cut at
        // the edge.
        for (float& weight : taps.weights)
            weight /= sum;
    }
    return axis;
}

} // namespace

// The 1.0 in the minimum prevents enlargement: 4000 by 3000 in a 400 by 400 box gives 400 by 300.
// Very thin pictures keep at least one pixel per side.
std::pair<int, int> fitWithin(double width, double height, int boxWidth, int boxHeight)
{
    const double scale = std::min({1.0, boxWidth / width, boxHeight / height});
    return {std::max(1, static_cast<int>(std::lround(width * scale))),
            std::max(1, static_cast<int>(std::lround(height * scale)))};
}

RGBImage resized(const RGBImage& image, int width, int height)
{
    if (image.width == width && image.height == height)
        return image;
    media::ScaleContextPtr scaler(sws_getContext(image.width, image.height, AV_PIX_FMT_RGB24, width, height,
                                                 AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler)
        throw std::runtime_error("Unable to resample a still");
    std::optional<RGBImage> result = media::scaleToRGB(scaler.get(), *media::paddedFrame(image), width, height);
    if (!result)
        throw std::runtime_error("Unable to resample a still");
    // Moves the pixels out of the optional; returning the dereferenced value alone would copy
    // them.
    return std::move(*result);
}

RGBImage fillSquare(const RGBImage& image, int size)
{
    // The larger ratio makes the picture cover the square on both axes. A 400 by 200 source at
    // size 100 uses 0.5, becoming 200 by 100 with 50 columns cut from each side. The size must be
    // at least 1, as the first and last row entries are read below.
    const double scale = std::max(double(size) / image.width, double(size) / image.height);
    const std::vector<Taps> columns = axisTaps(image.width, scale, size);
    const std::vector<Taps> rows = axisTaps(image.height, scale, size);
    const int firstRow = rows.front().first;
    // Tap positions never move backwards down the target, so the first and last entries bound the
    // source rows needed.
    const int lastRow = rows.back().first + static_cast<int>(rows.back().weights.size()) - 1;

    // horizontal pass over the source rows the crop needs
    std::vector<float> across(static_cast<std::size_t>(lastRow - firstRow + 1) * size * 3);
    for (int row = firstRow; row <= lastRow; ++row) {
        // This indexing relies on rows being packed at three bytes per pixel without padding.
        const std::uint8_t* source = image.pixels.data() + static_cast<std::size_t>(row) * image.width * 3;
        float* target = across.data() + static_cast<std::size_t>(row - firstRow) * size * 3;
        for (int column = 0; column < size; ++column) {
            const Taps& taps = columns[static_cast<std::size_t>(column)];
            for (std::size_t tap = 0; tap < taps.weights.size(); ++tap) {
                const std::uint8_t* pixel = source + (taps.first + tap) * 3;
                for (int channel = 0; channel < 3; ++channel)
                    target[column * 3 + channel] += taps.weights[tap] * pixel[channel];
            }
        }
    }

    // vertical pass, rounded back to bytes like a drawn bitmap
    RGBImage square(size, size);
    for (int row = 0; row < size; ++row) {
        const Taps& taps = rows[static_cast<std::size_t>(row)];
        for (int value = 0; value < size * 3; ++value) {
            float sum = 0.0f;
            for (std::size_t tap = 0; tap < taps.weights.size(); ++tap)
                sum += taps.weights[tap] * across[(taps.first - firstRow + tap) * size * 3 + value];
            square.pixels[static_cast<std::size_t>(row) * size * 3 + value] =
                static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
        }
    }
    return square;
}

} // namespace quorv
