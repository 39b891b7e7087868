// Reading and writing stills as JPEG files with libjpeg-turbo. Internal to Media.
#pragma once

#include "QuorvCore/Media/Internal/RGBImage.h"

#include <filesystem>
#include <optional>

namespace quorv::media {

constexpr int kJPEGQuality = 82;

// Writes the picture at quality 82, replacing any file there. Throws LibraryError
// unreadableVideo when the file cannot be created, std::system_error when it cannot be
// encoded or written in full.
void writeJPEG(const RGBImage& image, const std::filesystem::path& file);

// The decoded picture, or nothing when the file cannot be read or is not a JPEG.
std::optional<RGBImage> readJPEG(const std::filesystem::path& file);

} // namespace quorv::media
