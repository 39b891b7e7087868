/*
 * Finds the frame on screen at a given time while holding at most two decoded frames. stillAt
 * turns the time into a stream timestamp, seeks only when decoding on from the current place
 * cannot or need not serve, then moves frames from pending_ to candidate_ until the next would be
 * too late. decodeNext feeds packets to the codec and records position_, by which the next request
 * judges whether to seek. The chosen frame goes through converted for scaling, colour and
 * orientation. Seeking and reading move the asset's own read position, so another reader of the
 * same asset would disturb the sequence.
 */
#include "QuorvCore/Media/Internal/StillDecoder.h"

#include "QuorvCore/Catalogue/LibraryError.h"
#include "QuorvCore/Media/Internal/HEVCSubLayers.h"
#include "QuorvCore/Media/Internal/RGBScaling.h"
#include "QuorvCore/Media/Image/RGBImage.h"

#include <cmath>
#include <utility>

namespace quorv::media {

namespace {

[[noreturn]] void throwUnreadable()
{
    throw LibraryError(LibraryError::Code::unreadableVideo);
}

bool isFullRange(const AVFrame* frame)
{
    // The YUVJ formats state full range by themselves, whatever color_range says.
    switch (frame->format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
        return true;
    default:
        return frame->color_range == AVCOL_RANGE_JPEG;
    }
}

// A non-reference HEVC picture is only unreferenced within its own temporal sub-layer:
// pictures of higher sub-layers may still predict from it.
bool nonReferenceFramesAreUnused(const AVCodecParameters* parameters)
{
    if (parameters->codec_id != AV_CODEC_ID_HEVC)
        return true;
    // Any count other than 1 turns skipping off, so each picture is then decoded.
    return hevcTemporalSubLayers(parameters->extradata, static_cast<std::size_t>(parameters->extradata_size)) == 1;
}

// Asset time in seconds as a timestamp of the stream.
int64_t streamTime(const MediaAsset& asset, const AVStream* stream, double time)
{
    // With a time base of 1/600 and a start time of 0.5, time 2.0 gives 2.5 * 600 = 1500. Rounding
    // instead of truncating keeps a time computed from a frame's own timestamp from landing one
    // tick early.
    return static_cast<int64_t>(std::llround((time + asset.startTime()) / av_q2d(stream->time_base)));
}

} // namespace

StillDecoder::StillDecoder(const MediaAsset& asset, int maxDimension, int threads)
    : asset_(asset), stream_(asset.firstVideoTrack()), maxDimension_(maxDimension), packet_(av_packet_alloc()),
      candidate_(av_frame_alloc()), pending_(av_frame_alloc())
{
    if (!stream_)
        throw LibraryError(LibraryError::Code::noVideoTrack);
    skipsNonReference_ = nonReferenceFramesAreUnused(stream_->codecpar);
    if (!packet_ || !candidate_ || !pending_)
        throw std::bad_alloc();
    transform_ = MediaAsset::displayTransform(stream_);

    const AVCodec* decoder = avcodec_find_decoder(stream_->codecpar->codec_id);
    if (!decoder)
        throwUnreadable();
    codec_.reset(avcodec_alloc_context3(decoder));
    if (!codec_ || avcodec_parameters_to_context(codec_.get(), stream_->codecpar) < 0)
        throwUnreadable();
    // The codec needs the unit of the packets' timestamps to work out those of its frames.
    codec_->pkt_timebase = stream_->time_base;
    codec_->thread_count = threads;
    // Frame threading delays output, so several packets may go in before the first frame comes
    // out; decodeNext loops for that.
    codec_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(codec_.get(), decoder, nullptr) < 0)
        throwUnreadable();

    // Packets of the other tracks are passed over without being read.
    for (unsigned i = 0; i < asset.context()->nb_streams; ++i)
        if (asset.context()->streams[i] != stream_)
            asset.context()->streams[i]->discard = AVDISCARD_ALL;
}

DecodedStill StillDecoder::stillAt(double time)
{
    const double timeBase = av_q2d(stream_->time_base);
    const int64_t target = streamTime(asset_, stream_, time);

    const bool behind = haveCandidate_ && framePts(candidate_.get()) > target;
    // Decoding only runs forward, so an earlier time needs a seek; a drained codec gives nothing
    // more until it is flushed; and a keyframe past position_ is a shorter way than decoding the
    // gap.
    if (behind || endOfStream_ || keyframeBetweenPositionAnd(target))
        seekBefore(target);

    while (true) {
        if (havePending_) {
            // With frames at 0, 40 and 80 of unknown duration and target 50, 40 is the candidate
            // when 80 arrives; 80 stays pending and 40 is shown. A following request for 90 starts
            // with 80 without decoding it again.
            if (framePts(pending_.get()) > target && haveCandidate_)
                break;
            // The superseded frame lands in pending_, where the next receive releases it and
            // reuses the structure.
            std::swap(candidate_, pending_);
            haveCandidate_ = true;
            havePending_ = false;
            if (framePts(candidate_.get()) > target)
                break; // the time lies before the first frame: that frame is shown
        }
        // A known duration settles the choice without decoding the following frame.
        if (haveCandidate_ && covers(candidate_.get(), target))
            break;
        if (!decodeNext(target))
            break;
    }
    if (!haveCandidate_)
        throwUnreadable();
    // Running out of frames before the track's end means its media data is missing, not
    // that the time lies past the last frame.
    const AVFrame* found = candidate_.get();
    // If the track ends at 1000 and its last frame is at 400 and lasts 40, target 700 throws,
    // while target 1200 gets the frame at 400.
    if (endOfStream_ && framePts(found) <= target && !covers(found, target) && target < streamEnd())
        throwUnreadable();
    return {converted(candidate_.get()),
            static_cast<double>(framePts(candidate_.get())) * timeBase - asset_.startTime()};
}

int StillDecoder::keyframeBefore(const MediaAsset& asset, double time)
{
    AVStream* stream = asset.firstVideoTrack();
    // Uses the same rounding and backward search as stillAt, so times with equal results decode
    // from the same keyframe.
    return stream ? av_index_search_timestamp(stream, streamTime(asset, stream, time), AVSEEK_FLAG_BACKWARD) : -1;
}

void StillDecoder::seekBefore(int64_t target)
{
    if (av_seek_frame(asset_.context(), stream_->index, target, AVSEEK_FLAG_BACKWARD) < 0) {
        // A requested stop can also make the seek fail, and must be reported as Cancelled rather
        // than as an unreadable file.
        asset_.throwIfCancelled();
        throwUnreadable();
    }
    // Without the flush the codec could still hand out frames from before the seek, or stay at its
    // drained end.
    avcodec_flush_buffers(codec_.get());
    haveCandidate_ = havePending_ = false;
    endOfInput_ = endOfStream_ = false;
    position_ = INT64_MIN;
}

bool StillDecoder::keyframeBetweenPositionAnd(int64_t target) const
{
    const int index = av_index_search_timestamp(stream_, target, AVSEEK_FLAG_BACKWARD);
    if (index < 0)
        return false;
    const AVIndexEntry* keyframe = avformat_index_get_entry(stream_, index);
    // At position 500 with keyframes at 0, 300 and 600, target 900 finds 600 and seeks; target 550
    // finds 300 and decodes on.
    return keyframe && keyframe->timestamp > position_;
}

bool StillDecoder::decodeNext(int64_t target)
{
    while (true) {
        asset_.throwIfCancelled();
        // Frames are taken out before more input goes in, so the codec has room for the next
        // packet.
        const int received = avcodec_receive_frame(codec_.get(), pending_.get());
        if (received == 0) {
            position_ = framePts(pending_.get());
            havePending_ = true;
            return true;
        }
        // EAGAIN asks for more input. Any other error ends the stream until the next seek, as does
        // EAGAIN once there is no input left, which would otherwise loop forever.
        if (received != AVERROR(EAGAIN) || endOfInput_) {
            endOfStream_ = true;
            return false;
        }
        if (av_read_frame(asset_.context(), packet_.get()) < 0) {
            asset_.throwIfCancelled();
            endOfInput_ = true;
            // The null packet makes the codec release the frames it still holds, so the loop goes
            // on receiving after the last read.
            avcodec_send_packet(codec_.get(), nullptr);
            continue;
        }
        if (packet_->stream_index == stream_->index) {
            // A frame that ends before the asked time is never shown; when nothing refers
            // to it either, it need not be decoded at all.
            const bool endsBefore = skipsNonReference_ && packet_->pts != AV_NOPTS_VALUE &&
                                    packet_->duration > 0 && packet_->pts + packet_->duration <= target;
            // Set anew for each packet, so that skipping ends as soon as one reaches past the
            // target. A packet at 100 lasting 40 may be skipped for target 140, but not for 139.
            codec_->skip_frame = endsBefore ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
            // A damaged packet is passed over; the frames after it may still decode.
            avcodec_send_packet(codec_.get(), packet_.get());
        }
        // Each packet read holds a reference that must be dropped before the next read, for other
        // streams too.
        av_packet_unref(packet_.get());
    }
}

int64_t StillDecoder::streamEnd() const
{
    // With an unknown end, stillAt treats a target beyond the last frame's cover as missing data.
    if (stream_->duration == AV_NOPTS_VALUE)
        return INT64_MAX;
    return (stream_->start_time == AV_NOPTS_VALUE ? 0 : stream_->start_time) + stream_->duration;
}

int64_t StillDecoder::framePts(const AVFrame* frame) const
{
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
        return frame->best_effort_timestamp;
    // Falling back to 0 keeps AV_NOPTS_VALUE, the lowest int64_t, out of the comparisons.
    return frame->pts != AV_NOPTS_VALUE ? frame->pts : 0;
}

bool StillDecoder::covers(const AVFrame* frame, int64_t target) const
{
    const int64_t start = framePts(frame);
    // The end is exclusive: a frame at 40 lasting 40 covers 79 but not 80. Without a duration it
    // covers nothing, and the frame after it must decide.
    return start <= target && frame->pkt_duration > 0 && start + frame->pkt_duration > target;
}

RGBImage StillDecoder::converted(const AVFrame* frame)
{
    const double width = frame->width, height = frame->height;
    const bool upright = transform_.isAxisAligned();
    const auto [shownWidth, shownHeight] = upright ? transform_.displaySize(width, height) : std::pair{width, height};
    auto [outWidth, outHeight] = fitWithin(std::fabs(shownWidth), std::fabs(shownHeight), maxDimension_, maxDimension_);
    // The box is fitted to the picture as shown, but scaling comes before turning. A 1920 × 1080
    // frame shown as 1080 × 1920 fits a 960 box as 540 × 960, so it is scaled to 960 × 540 and
    // then turned.
    if (upright && transform_.a == 0)
        std::swap(outWidth, outHeight);

    // Ownership passes into the call, which returns the same context when the parameters match and
    // otherwise frees it and makes another; keeping the old pointer would free it twice.
    scaler_.reset(sws_getCachedContext(scaler_.release(), frame->width, frame->height,
                                       static_cast<AVPixelFormat>(frame->format), outWidth, outHeight,
                                       AV_PIX_FMT_RGB24, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
    if (!scaler_)
        throwUnreadable();
    // The default matrix is BT.601, which shifts the colours of HD video: use the stream's
    // own matrix and range, and for untagged video what players assume (BT.709 from 720
    // lines up).
    int colourspace = frame->colorspace != AVCOL_SPC_UNSPECIFIED ? frame->colorspace : stream_->codecpar->color_space;
    // Untagged 1280 × 720 video gets BT.709, and 720 × 576 gets SMPTE 170M. The stored height
    // counts, not the turned one.
    if (colourspace == AVCOL_SPC_UNSPECIFIED || colourspace == AVCOL_SPC_RESERVED)
        colourspace = frame->height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    // Set for each frame because a reused context keeps its earlier settings. The output is full
    // range; 0 and the two 1 << 16 values (1.0 in 16.16 fixed point) leave brightness, contrast
    // and saturation unchanged.
    sws_setColorspaceDetails(scaler_.get(), sws_getCoefficients(colourspace), isFullRange(frame) ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);

    std::optional<RGBImage> image = scaleToRGB(scaler_.get(), *frame, outWidth, outHeight);
    if (!image)
        throwUnreadable();
    return upright ? oriented(*image, transform_) : std::move(*image);
}

} // namespace quorv::media
