// The detailed metadata rows of one opened movie, and the frame rate, bit rate and audio
// channel count derived while reading them. Internal to Media.
#pragma once

#include "QuorvCore/Media/Internal/MediaAsset.h"
#include "QuorvCore/Records/MediaMetadata.h"

#include <filesystem>

namespace quorv::media {

// Completes `metadata`, whose duration, size, codec and capture date are already set:
// fills `fields` (only when everything succeeded) and sets frameRate, bitRate and
// audioChannels. Throws std::filesystem::filesystem_error when the file's attributes cannot
// be read, Cancelled when the stop was requested before a track or a metadata item.
void expandMetadata(const MediaAsset& asset, const std::filesystem::path& file, MediaMetadata& metadata);

} // namespace quorv::media
