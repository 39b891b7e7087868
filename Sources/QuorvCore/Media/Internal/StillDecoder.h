// Exact-time stills of the first video track of an opened movie: each still is the frame
// on screen at the asked time, decoded forward from the keyframe before it, turned upright
// by the track's display transform, scaled to fit a box and converted to 8-bit sRGB with
// the stream's own colour matrix and range (wide-gamut and HDR pictures are converted
// without tone mapping). Internal to Media.
#pragma once

#include "QuorvCore/Media/Image/RGBImage.h"
#include "QuorvCore/Media/Internal/MediaAsset.h"

namespace quorv::media {

struct DecodedStill {
    RGBImage image;
    // Asset time in seconds of the frame delivered.
    double actual = 0;
};

class StillDecoder {
public:
    // Decodes on `threads` threads (0: as many as the machine has). Throws LibraryError
    // noVideoTrack when the movie has no video track, unreadableVideo when its decoder
    // cannot be opened.
    StillDecoder(const MediaAsset& asset, int maxDimension, int threads);
    StillDecoder(const StillDecoder&) = delete;
    StillDecoder& operator=(const StillDecoder&) = delete;

    // The still at `time` seconds of asset time. Times asked for in increasing order reuse
    // the decoding done so far when no keyframe lies between. Throws LibraryError
    // unreadableVideo when no frame can be decoded there, Cancelled when the asset's stop
    // was requested.
    DecodedStill stillAt(double time);

    // The index entry of the keyframe of the asset's video track that decoding for `time`
    // starts from; -1 when the time lies before every keyframe (decoding then starts at the
    // beginning of the track) or the asset has no video track.
    static int keyframeBefore(const MediaAsset& asset, double time);

private:
    void seekBefore(int64_t target);
    bool keyframeBetweenPositionAnd(int64_t target) const;
    // The next decoded frame into pending_, false at the end of the stream.
    bool decodeNext(int64_t target);
    int64_t framePts(const AVFrame* frame) const;
    // End of the track in its time base (INT64_MAX when unknown).
    int64_t streamEnd() const;
    bool covers(const AVFrame* frame, int64_t target) const;
    RGBImage converted(const AVFrame* frame);

    const MediaAsset& asset_;
    AVStream* stream_;
    int maxDimension_;
    // Frames that end before the asked time and that no other frame refers to are passed
    // over undecoded.
    bool skipsNonReference_ = false;
    DisplayTransform transform_;
    CodecContextPtr codec_;
    PacketPtr packet_;
    ScaleContextPtr scaler_;
    // The latest decoded frame at or before the last asked time, and the frame decoded after it.
    FramePtr candidate_;
    FramePtr pending_;
    bool haveCandidate_ = false;
    bool havePending_ = false;
    // Timestamp of the latest decoded frame; INT64_MIN right after opening or seeking.
    int64_t position_ = INT64_MIN;
    bool endOfInput_ = false;
    bool endOfStream_ = false;
};

} // namespace quorv::media
