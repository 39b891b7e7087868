// Turns a JPEG still into the CLIP image tower's input: the first image as stored (no
// orientation correction), scaled to fill a 224 x 224 square centred (the overflowing sides
// are cut off), then normalised per channel with the published CLIP mean and deviation.
#pragma once

#include "QuorvCore/Media/Image/RGBImage.h"

#include <filesystem>
#include <vector>

namespace quorv {

inline constexpr int kCLIPImageSize = 224;

// Three planes (red, green, blue) of (byte / 255 - mean) / deviation, rows top to bottom.
std::vector<float> normalisedPlanes(const RGBImage& image);

// The decoded still, fillSquare to 224, normalisedPlanes. Throws VisualError::imageUnreadable
// when the file cannot be read or decoded.
std::vector<float> clipImageInput(const std::filesystem::path& file);

} // namespace quorv
