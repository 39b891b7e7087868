// Writing stills as JPEG files. Internal to Media.
#pragma once

#include "QuorvCore/Media/Image/RGBImage.h"

#include <filesystem>

namespace quorv::media {

constexpr int kJPEGQuality = 82;

// Writes the picture at quality 82, replacing any file there. Throws LibraryError
// unreadableVideo when the file cannot be created, std::system_error when it cannot be
// encoded or written in full.
void writeJPEG(const RGBImage& image, const std::filesystem::path& file);

} // namespace quorv::media
