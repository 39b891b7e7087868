// An 8-bit sRGB picture in memory, three bytes per pixel, rows packed without padding.
// Internal to Media.
#pragma once

#include <cstdint>
#include <vector>

namespace quorv::media {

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

} // namespace quorv::media
