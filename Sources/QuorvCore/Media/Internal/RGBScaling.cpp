/*
 * Passes pictures between tightly packed RGBImages and FFmpeg frames, whose rows may be longer
 * than their pixels. Both public functions allocate through rgbFrame and copy row by row, as the
 * two strides can differ.
 */
#include "QuorvCore/Media/Internal/RGBScaling.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <new>
#include <stdexcept>

namespace quorv::media {

namespace {

FramePtr rgbFrame(int width, int height)
{
    FramePtr frame(av_frame_alloc());
    if (!frame)
        throw std::bad_alloc();
    // Format and size must be set before av_frame_get_buffer, which derives the allocation from
    // them; alignment 0 lets FFmpeg choose.
    frame->format = AV_PIX_FMT_RGB24;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        throw std::runtime_error("Unable to allocate a still");
    return frame;
}

} // namespace

FramePtr paddedFrame(const RGBImage& image)
{
    FramePtr frame = rgbFrame(image.width, image.height);
    av_image_copy_plane(frame->data[0], frame->linesize[0], image.pixels.data(), image.stride(), image.stride(),
                        image.height);
    return frame;
}

// The scaler must have been created for the source's size and format and for RGB24 output at width
// × height.
std::optional<RGBImage> scaleToRGB(SwsContext* scaler, const AVFrame& source, int width, int height)
{
    FramePtr scaled = rgbFrame(width, height);
    if (sws_scale(scaler, source.data, source.linesize, 0, source.height, scaled->data, scaled->linesize) <= 0)
        return std::nullopt;
    RGBImage image(width, height);
    // Copies width × 3 bytes per row and skips the frame's padding.
    av_image_copy_plane(image.pixels.data(), image.stride(), scaled->data[0], scaled->linesize[0], image.stride(),
                        height);
    return image;
}

} // namespace quorv::media
