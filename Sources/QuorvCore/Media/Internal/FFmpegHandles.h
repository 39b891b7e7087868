// Owning handles for the C objects of FFmpeg and FreeType, each wrapped once
// here so every release goes through the library's own free function. Internal to Media:
// public headers never include this file.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

namespace quorv::media {

struct FormatContextCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecContextFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScaleContextFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct FreeTypeLibraryDoneer {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FreeTypeFaceDoneer {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextCloser>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using ScaleContextPtr = std::unique_ptr<SwsContext, ScaleContextFreer>;
using FreeTypeLibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, FreeTypeLibraryDoneer>;
using FreeTypeFacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FreeTypeFaceDoneer>;

} // namespace quorv::media
