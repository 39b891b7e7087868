// One video file opened by FFmpeg's QuickTime/MP4 demuxer: only the container header is
// read (no frame is decoded), local files only, and a stop request interrupts any read in
// progress. Internal to Media.
#pragma once

#include "QuorvCore/Media/Image/DisplayTransform.h"
#include "QuorvCore/Media/Internal/FFmpegHandles.h"

#include <filesystem>
#include <optional>
#include <stop_token>
#include <vector>

namespace quorv::media {

class MediaAsset {
public:
    // Throws LibraryError unreadableVideo when the file cannot be opened as a movie, and
    // Cancelled when the stop was requested.
    MediaAsset(const std::filesystem::path& file, std::stop_token stop);
    MediaAsset(const MediaAsset&) = delete;
    MediaAsset& operator=(const MediaAsset&) = delete;

    AVFormatContext* context() const { return context_.get(); }

    // The movie's duration in seconds, when the header gives one.
    std::optional<double> duration() const;

    // The movie time at which the streams' timestamps begin (0 when unknown); asset times
    // are stream times less this.
    double startTime() const;

    // The streams that are tracks, in file order: attached pictures such as cover art are
    // metadata, not tracks.
    const std::vector<AVStream*>& tracks() const { return tracks_; }

    // The first video track, or null.
    AVStream* firstVideoTrack() const;

    // Throws Cancelled when the stop was requested; FFmpeg reports an interrupted read as
    // an ordinary error, so callers ask this before turning an error into their own.
    void throwIfCancelled() const;

    static DisplayTransform displayTransform(const AVStream* stream);
    static bool isVideo(const AVStream* stream);

private:
    static int interruptRequested(void* opaque);

    std::stop_token stop_;
    FormatContextPtr context_;
    std::vector<AVStream*> tracks_;
};

} // namespace quorv::media
