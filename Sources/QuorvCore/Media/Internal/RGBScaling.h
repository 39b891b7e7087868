// Scaling into RGB images with swscale. Its vector code reads and writes a few vectors past
// a row's last pixel, so it only ever works on frames FFmpeg allocated (aligned rows and room
// after the last one), never on the exact-size pixels of an RGBImage.
#pragma once

#include "QuorvCore/Media/Image/RGBImage.h"
#include "QuorvCore/Media/Internal/FFmpegHandles.h"

#include <optional>

namespace quorv::media {

// A frame holding a copy of the image, for swscale to read.
FramePtr paddedFrame(const RGBImage& image);

// The picture of `source` scaled by `scaler` into a width × height image; nothing when
// swscale fails.
std::optional<RGBImage> scaleToRGB(SwsContext* scaler, const AVFrame& source, int width, int height);

} // namespace quorv::media
