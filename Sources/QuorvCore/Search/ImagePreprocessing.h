// Turns a JPEG still into the CLIP image tower's input: the first image as stored (no
// orientation correction), scaled to fill a 224 x 224 square centred (the overflowing sides
// are cut off), then normalised per channel with the published CLIP mean and deviation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace quorv {

inline constexpr int kCLIPImageSize = 224;

// 8-bit RGB pixels, rows top to bottom, three bytes per pixel.
struct RGBImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Throws VisualError::imageUnreadable when the file cannot be read or decoded.
RGBImage decodeJPEG(const std::filesystem::path& file);

// Scales the image by max(size / width, size / height), centred on a size x size square.
// Shrinking averages every source pixel a target pixel covers (no aliasing, and a band
// outside the crop never bleeds in); enlarging interpolates linearly.
RGBImage fillSquare(const RGBImage& image, int size);

// Three planes (red, green, blue) of (byte / 255 - mean) / deviation, rows top to bottom.
std::vector<float> normalisedPlanes(const RGBImage& image);

// decodeJPEG, fillSquare to 224, normalisedPlanes.
std::vector<float> clipImageInput(const std::filesystem::path& file);

} // namespace quorv
