/*
 * Decodes a JPEG, crops it square and rearranges its interleaved bytes into three normalised
 * colour planes.
 */
#include "QuorvCore/Search/ImagePreprocessing.h"

#include "QuorvCore/Search/VisualError.h"

#include <optional>

namespace quorv {

namespace {

constexpr float kMean[3] = {0.48145466f, 0.4578275f, 0.40821073f};
constexpr float kDeviation[3] = {0.26862954f, 0.26130258f, 0.27577711f};

} // namespace

std::vector<float> normalisedPlanes(const RGBImage& image)
{
    const std::size_t plane = static_cast<std::size_t>(image.width) * image.height;
    std::vector<float> planes(3 * plane);
    // Green of pixel 5 in a 224 x 224 image is byte 5 * 3 + 1 = 16 and lands at 50176 + 5 = 50181.
    // A red byte of 255 becomes (1 - 0.4815) / 0.2686, about 1.93.
    for (std::size_t pixel = 0; pixel < plane; ++pixel)
        for (std::size_t channel = 0; channel < 3; ++channel)
            planes[channel * plane + pixel] =
                (image.pixels[pixel * 3 + channel] / 255.0f - kMean[channel]) / kDeviation[channel];
    return planes;
}

std::vector<float> clipImageInput(const std::filesystem::path& file)
{
    const std::optional<RGBImage> still = readJPEG(file);
    if (!still)
        throw VisualError(VisualError::Code::imageUnreadable);
    return normalisedPlanes(fillSquare(*still, kCLIPImageSize));
}

} // namespace quorv
