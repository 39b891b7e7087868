#include "QuorvCore/Media/Internal/MediaAsset.h"

#include "QuorvCore/Catalogue/LibraryError.h"
#include "QuorvCore/Support/Cancelled.h"

namespace quorv::media {

MediaAsset::MediaAsset(const std::filesystem::path& file, std::stop_token stop) : stop_(std::move(stop))
{
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        throw std::bad_alloc();
    context->interrupt_callback = {&MediaAsset::interruptRequested, &stop_};

    // The catalogue holds QuickTime and MP4 files only. Naming the demuxer and allowing only
    // the file protocol keeps a crafted file from being probed as a playlist that reaches
    // out to other files or the network; "file:" keeps a colon in the name from being read
    // as a protocol.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int status = avformat_open_input(&context, ("file:" + file.string()).c_str(),
                                           av_find_input_format("mov"), &options);
    av_dict_free(&options);
    if (status < 0) {
        throwIfCancelled();
        throw LibraryError(LibraryError::Code::unreadableVideo);
    }
    context_.reset(context);

    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        if (!(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            tracks_.push_back(stream);
    }
}

std::optional<double> MediaAsset::duration() const
{
    if (context_->duration == AV_NOPTS_VALUE)
        return std::nullopt;
    return static_cast<double>(context_->duration) / AV_TIME_BASE;
}

double MediaAsset::startTime() const
{
    if (context_->start_time == AV_NOPTS_VALUE)
        return 0;
    return static_cast<double>(context_->start_time) / AV_TIME_BASE;
}

AVStream* MediaAsset::firstVideoTrack() const
{
    for (AVStream* stream : tracks_)
        if (isVideo(stream))
            return stream;
    return nullptr;
}

void MediaAsset::throwIfCancelled() const
{
    quorv::throwIfCancelled(stop_);
}

DisplayTransform MediaAsset::displayTransform(const AVStream* stream)
{
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(int32_t))
        return {};
    return DisplayTransform::fromMatrix(reinterpret_cast<const int32_t*>(data));
}

bool MediaAsset::isVideo(const AVStream* stream)
{
    return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

int MediaAsset::interruptRequested(void* opaque)
{
    return static_cast<const std::stop_token*>(opaque)->stop_requested() ? 1 : 0;
}

} // namespace quorv::media
