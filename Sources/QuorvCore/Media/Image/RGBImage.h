// An 8-bit sRGB picture in memory and what is done to pictures here: JPEG decoding and
// encoding (libjpeg-turbo), the two resamplings, and turning a picture upright. Stills,
// contact sheets and the CLIP image input all go through this one module.
#pragma once

#include "QuorvCore/Media/Image/DisplayTransform.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace quorv {

// Three bytes per pixel (red, green, blue), rows top to bottom, packed without padding.
struct RGBImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    RGBImage() = default;
    RGBImage(int width, int height, std::uint8_t level = 0)
        : width(width), height(height), pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, level)
    {
    }

    std::uint8_t* pixel(int x, int y) { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
    const std::uint8_t* pixel(int x, int y) const { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
    int stride() const { return width * 3; }
};

// The decoded first image of JPEG bytes (no orientation correction), or nothing when they
// are not a JPEG or would decode to more than 256 Mi pixels.
std::optional<RGBImage> decodeJPEG(std::span<const std::uint8_t> bytes);

// decodeJPEG of a file's bytes; nothing as well when the file cannot be read.
std::optional<RGBImage> readJPEG(const std::filesystem::path& file);

// The picture as a baseline JPEG at the quality (1 to 100), 4:2:0. Throws
// std::system_error when it cannot be encoded.
std::vector<std::uint8_t> encodeJPEG(const RGBImage& image, int quality);

// The largest size with the proportions of width × height that fits in the box, never
// larger than the picture itself; each side at least 1.
std::pair<int, int> fitWithin(double width, double height, int boxWidth, int boxHeight);

// The picture resampled to width × height with swscale's bicubic filter (stills and contact
// sheets).
RGBImage resized(const RGBImage& image, int width, int height);

// The picture scaled by max(size / width, size / height), centred on a size × size square
// (the overflowing sides are cut off), for the CLIP image input. Shrinking averages every
// source pixel a target pixel covers (no aliasing, and a band outside the crop never bleeds
// in); enlarging interpolates linearly.
RGBImage fillSquare(const RGBImage& image, int size);

// The picture turned and mirrored as the transform shows it; a transform that is not
// axis-aligned leaves it as it is.
RGBImage oriented(const RGBImage& image, const DisplayTransform& transform);

} // namespace quorv
