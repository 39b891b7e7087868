// Picture geometry for stills: the size a still is delivered at, resampling of 8-bit RGB
// pictures and turning a picture upright by its track's display transform. Internal to
// Media.
#pragma once

#include "QuorvCore/Media/Internal/DisplayTransform.h"
#include "QuorvCore/Media/Internal/RGBImage.h"

#include <utility>

namespace quorv::media {

// The largest size with the proportions of width × height that fits in the box, never
// larger than the picture itself; each side at least 1.
std::pair<int, int> fitWithin(double width, double height, int boxWidth, int boxHeight);

// The picture resampled to width × height.
RGBImage resized(const RGBImage& image, int width, int height);

// The picture turned and mirrored as the transform shows it; a transform that is not
// axis-aligned leaves it as it is.
RGBImage oriented(const RGBImage& image, const DisplayTransform& transform);

} // namespace quorv::media
