#include "QuorvCore/Media/Internal/ExpandedMetadata.h"

#include "QuorvCore/Media/Internal/FourCharCode.h"
#include "QuorvCore/Support/InternetDateTime.h"
#include "QuorvCore/Support/Unicode.h"

extern "C" {
#include <libavutil/pixdesc.h>
}
#include <fmt/format.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <map>
#include <string_view>
#include <sys/stat.h>
#include <system_error>

// How the rows map onto what FFmpeg reads from a QuickTime/MP4 header:
//   track                 every stream except attached pictures (cover art), numbered from 1
//   raw media type        "vide" video, "soun" audio, a data stream's own code ("tmcd"), else "meta"
//   Track ID              the stream id (the track header's id)
//   Language              the "language" tag unless "und"
//   Start / Duration      stream start time and duration; unknown gives nan
//   Estimated bitrate     bytes of all samples in the index × 8 ÷ track duration, else the
//                         bit rate the header declares
//   Timescale             the stream time base's denominator (the media header's timescale)
//   Nominal frame rate    average frame rate (samples ÷ duration, from the sample tables)
//   Minimum frame duration  the shortest step between sample times in the index
//   Display transform     the display-matrix side data
//   format description    at most one per track: its codec tag; a tag of 0 means none
//   audio description     sample rate, channels, bits per sample of uncompressed formats,
//                         format flags (linear PCM layout bits, or the AAC object type)
//   extensions            colour primaries, transfer, matrix, range, field order, sample
//                         aspect ratio, profile, level and extradata, each when known
//   tags                  the stream's metadata dictionary
//   embedded              the container's metadata dictionary, as one format "container"
// Dictionary entries FFmpeg fills from structural boxes rather than from metadata items
// (brands, handler and vendor names, the headers' encode time, the media header's language,
// which has its own row) are not metadata of the file and are left out.

namespace quorv::media {

namespace {

constexpr std::string_view kSeparator = " \u00B7 ";
constexpr std::string_view kEmbeddedFormat = "container";

double seconds(int64_t value, AVRational timeBase)
{
    if (value == AV_NOPTS_VALUE)
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(value) * av_q2d(timeBase);
}

std::string secondsText(double value, int decimals)
{
    return fmt::format("{:.{}f} seconds", value, decimals);
}

// Shortest text that reads back as the same double, always with a decimal point.
std::string decimalText(double value)
{
    std::string text = fmt::format("{}", value);
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

std::string base64Text(const uint8_t* data, std::size_t size)
{
    std::string encoded(4 * ((size + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), data, static_cast<int>(size));
    encoded.resize(static_cast<std::size_t>(length));
    return "Base64: " + encoded;
}

std::string dimensionsText(int64_t width, int64_t height)
{
    return fmt::format("{} \u00D7 {}", width, height);
}

bool isStructuralTag(std::string_view key)
{
    for (std::string_view structural : {"major_brand", "minor_version", "compatible_brands", "handler_name",
                                        "vendor_id", "creation_time", "language"})
        if (key == structural)
            return true;
    return false;
}

std::string rawMediaType(const AVStream* stream)
{
    switch (stream->codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        return "vide";
    case AVMEDIA_TYPE_AUDIO:
        return "soun";
    case AVMEDIA_TYPE_DATA:
        if (stream->codecpar->codec_tag != 0)
            if (auto code = fourCharText(stream->codecpar->codec_tag))
                return *code;
        return "meta";
    default:
        return "meta";
    }
}

struct IndexFigures {
    int64_t totalBytes = 0;
    int64_t entries = 0;
    int64_t shortestStep = 0; // in the stream's time base; 0 when unknown
};

IndexFigures indexFigures(AVStream* stream)
{
    IndexFigures figures;
    const int count = avformat_index_get_entries_count(stream);
    int64_t previous = AV_NOPTS_VALUE;
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
        figures.totalBytes += entry->size;
        ++figures.entries;
        if (previous != AV_NOPTS_VALUE && entry->timestamp > previous) {
            const int64_t step = entry->timestamp - previous;
            if (figures.shortestStep == 0 || step < figures.shortestStep)
                figures.shortestStep = step;
        }
        previous = entry->timestamp;
    }
    return figures;
}

double estimatedDataRate(AVStream* stream, const IndexFigures& figures)
{
    const double duration = seconds(stream->duration, stream->time_base);
    if (figures.entries > 0 && std::isfinite(duration) && duration > 0)
        return static_cast<double>(figures.totalBytes) * 8.0 / duration;
    return stream->codecpar->bit_rate > 0 ? static_cast<double>(stream->codecpar->bit_rate) : 0.0;
}

double nominalFrameRate(const AVStream* stream)
{
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
        return av_q2d(stream->avg_frame_rate);
    return 0;
}

// The MPEG-4 audio object type at the start of an AudioSpecificConfig.
int aacObjectType(const AVCodecParameters* parameters)
{
    if (parameters->extradata_size < 1)
        return 0;
    const int type = parameters->extradata[0] >> 3;
    if (type == 31 && parameters->extradata_size >= 2)
        return 32 + (((parameters->extradata[0] & 0x07) << 3) | (parameters->extradata[1] >> 5));
    return type;
}

// Flag bits of linear PCM (float 1, big-endian 2, signed integer 4, packed 8), or the AAC
// object type, as an audio description carries them; 0 for other formats.
int64_t audioFormatFlags(const AVCodecParameters* parameters)
{
    if (parameters->codec_id == AV_CODEC_ID_AAC)
        return aacObjectType(parameters);
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(parameters->codec_id);
    if (!descriptor || std::string_view(descriptor->name).substr(0, 4) != "pcm_")
        return 0;
    const std::string_view name = descriptor->name;
    int64_t flags = 8;
    if (name.substr(4, 1) == "f")
        flags |= 1;
    if (name.substr(4, 1) == "s")
        flags |= 4;
    if (name.ends_with("be"))
        flags |= 2;
    return flags;
}

std::string fieldOrderText(AVFieldOrder order)
{
    switch (order) {
    case AV_FIELD_PROGRESSIVE:
        return "progressive";
    case AV_FIELD_TT:
        return "top field first";
    case AV_FIELD_BB:
        return "bottom field first";
    case AV_FIELD_TB:
        return "top coded first, bottom shown first";
    case AV_FIELD_BT:
        return "bottom coded first, top shown first";
    default:
        return {};
    }
}

struct ProfileAndLevel {
    int profile = FF_PROFILE_UNKNOWN;
    std::string level;
};

// Profile and level from the parameters, else from the decoder configuration record the
// sample description carries (avcC, hvcC, AudioSpecificConfig): the header alone must do.
ProfileAndLevel profileAndLevel(const AVCodecParameters* parameters)
{
    ProfileAndLevel result{parameters->profile, {}};
    const uint8_t* extra = parameters->extradata;
    const int size = parameters->extradata_size;
    int levelIndication = parameters->level;
    double levelDivisor = 0;
    switch (parameters->codec_id) {
    case AV_CODEC_ID_H264:
        if (size >= 4 && extra[0] == 1) {
            if (result.profile == FF_PROFILE_UNKNOWN)
                result.profile = extra[1];
            if (levelIndication == FF_LEVEL_UNKNOWN)
                levelIndication = extra[3];
        }
        levelDivisor = 10;
        break;
    case AV_CODEC_ID_HEVC:
        if (size >= 13 && extra[0] == 1) {
            if (result.profile == FF_PROFILE_UNKNOWN)
                result.profile = extra[1] & 0x1F;
            if (levelIndication == FF_LEVEL_UNKNOWN)
                levelIndication = extra[12];
        }
        levelDivisor = 30;
        break;
    case AV_CODEC_ID_AAC:
        if (result.profile == FF_PROFILE_UNKNOWN && aacObjectType(parameters) > 0)
            result.profile = aacObjectType(parameters) - 1;
        break;
    default:
        break;
    }
    if (levelIndication != FF_LEVEL_UNKNOWN && levelIndication > 0)
        result.level = levelDivisor > 0 ? fmt::format("{:.1f}", levelIndication / levelDivisor)
                                         : std::to_string(levelIndication);
    return result;
}

// Keys in code-point order (std::map compares UTF-8 bytes, which orders code points).
std::map<std::string, std::string> extensions(const AVCodecParameters* parameters)
{
    std::map<std::string, std::string> entries;
    auto addName = [&](const char* key, const char* name) {
        if (name && std::string_view(name) != "unknown" && std::string_view(name) != "reserved")
            entries[key] = name;
    };
    if (parameters->color_primaries != AVCOL_PRI_UNSPECIFIED)
        addName("ColorPrimaries", av_color_primaries_name(parameters->color_primaries));
    if (parameters->color_trc != AVCOL_TRC_UNSPECIFIED)
        addName("ColorTransfer", av_color_transfer_name(parameters->color_trc));
    if (parameters->color_space != AVCOL_SPC_UNSPECIFIED)
        addName("ColorMatrix", av_color_space_name(parameters->color_space));
    if (parameters->color_range != AVCOL_RANGE_UNSPECIFIED)
        addName("ColorRange", av_color_range_name(parameters->color_range));
    if (const std::string order = fieldOrderText(parameters->field_order); !order.empty())
        entries["FieldOrder"] = order;
    if (parameters->sample_aspect_ratio.num > 0 && parameters->sample_aspect_ratio.den > 0)
        entries["SampleAspectRatio"] =
            fmt::format("{}:{}", parameters->sample_aspect_ratio.num, parameters->sample_aspect_ratio.den);
    const ProfileAndLevel profile = profileAndLevel(parameters);
    if (profile.profile != FF_PROFILE_UNKNOWN)
        if (const char* name = avcodec_profile_name(parameters->codec_id, profile.profile))
            entries["Profile"] = name;
    if (!profile.level.empty())
        entries["Level"] = profile.level;
    if (parameters->extradata_size > 0)
        entries["Extradata"] = base64Text(parameters->extradata, static_cast<std::size_t>(parameters->extradata_size));
    return entries;
}

class RowWriter {
public:
    RowWriter(const MediaAsset& asset, MediaMetadata& metadata) : asset_(asset), metadata_(metadata) {}

    void add(std::string section, std::string label, std::string value)
    {
        rows_.push_back({std::move(section), std::move(label), std::move(value)});
    }

    void fileRows(const std::filesystem::path& file)
    {
        struct statx attributes {};
        if (statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME | STATX_MTIME, &attributes) != 0)
            throw std::filesystem::filesystem_error("Unable to read the file's attributes", file,
                                                    std::error_code(errno, std::generic_category()));
        std::string extension = file.extension().string();
        if (!extension.empty())
            extension.erase(0, 1);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        add("File", "Container", makeValidUTF8(extension));
        if (attributes.stx_mask & STATX_BTIME)
            add("File", "Created", formatInternetDateTime(static_cast<double>(attributes.stx_btime.tv_sec)));
        if (attributes.stx_mask & STATX_MTIME)
            add("File", "Modified", formatInternetDateTime(static_cast<double>(attributes.stx_mtime.tv_sec)));
        add("Video", "Duration", secondsText(metadata_.duration, 3));
        add("Video", "Display dimensions", dimensionsText(metadata_.width, metadata_.height));
        add("Video", "Codec", metadata_.codec);
    }

    void trackRows(AVStream* stream, std::size_t number)
    {
        const std::string title = fmt::format("Track {}{}{}", number, kSeparator, rawMediaType(stream));
        const AVCodecParameters* parameters = stream->codecpar;
        const bool video = MediaAsset::isVideo(stream);
        const IndexFigures figures = indexFigures(stream);

        add(title, "Track ID", std::to_string(stream->id));
        if (const AVDictionaryEntry* language = av_dict_get(stream->metadata, "language", nullptr, 0))
            if (std::string_view(language->value) != "und")
                add(title, "Language", makeValidUTF8(language->value));
        add(title, "Start", secondsText(seconds(stream->start_time, stream->time_base), 3));
        add(title, "Duration", secondsText(seconds(stream->duration, stream->time_base), 3));
        const double dataRate = estimatedDataRate(stream, figures);
        add(title, "Estimated bitrate", fmt::format("{:.0f} bits/s", dataRate));
        metadata_.bitRate += dataRate;
        add(title, "Timescale", std::to_string(stream->time_base.den));
        if (video) {
            const double frameRate = nominalFrameRate(stream);
            add(title, "Nominal frame rate", fmt::format("{:.3f} fps", frameRate));
            if (metadata_.frameRate == 0)
                metadata_.frameRate = frameRate;
            add(title, "Encoded dimensions", dimensionsText(parameters->width, parameters->height));
            const DisplayTransform transform = MediaAsset::displayTransform(stream);
            add(title, "Rotation", fmt::format("{:.0f}\u00B0", transform.rotationDegrees()));
            add(title, "Display transform",
                fmt::format("[{}, {}, {}, {}, {}, {}]", decimalText(transform.a), decimalText(transform.b),
                            decimalText(transform.c), decimalText(transform.d), decimalText(transform.tx),
                            decimalText(transform.ty)));
            const double shortest = figures.shortestStep > 0 ? seconds(figures.shortestStep, stream->time_base)
                                                             : std::numeric_limits<double>::quiet_NaN();
            if (std::isfinite(shortest))
                add(title, "Minimum frame duration", secondsText(shortest, 6));
        }
        if (parameters->codec_tag != 0)
            formatRows(title, parameters, 1);
        tagRows(stream->metadata, title + std::string(kSeparator) + "Tags");
    }

    void formatRows(const std::string& title, const AVCodecParameters* parameters, int k)
    {
        const std::string format = fmt::format("Format {}", k);
        add(title, format, formatCodeText(parameters->codec_tag));
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
            const int channels = parameters->ch_layout.nb_channels;
            add(title, "Sample rate", fmt::format("{:.0f} Hz", static_cast<double>(parameters->sample_rate)));
            add(title, "Channels", std::to_string(channels));
            add(title, "Bits per channel", std::to_string(av_get_bits_per_sample(parameters->codec_id)));
            add(title, "Format flags", std::to_string(audioFormatFlags(parameters)));
            metadata_.audioChannels = std::max<int64_t>(metadata_.audioChannels, channels);
        }
        for (const auto& [key, value] : extensions(parameters))
            add(title, format + std::string(kSeparator) + key, value);
    }

    void tagRows(const AVDictionary* dictionary, const std::string& section)
    {
        const AVDictionaryEntry* entry = nullptr;
        std::size_t position = 0;
        while ((entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX))) {
            if (isStructuralTag(entry->key))
                continue;
            ++position;
            asset_.throwIfCancelled();
            add(section, fmt::format("{} [{}]", makeValidUTF8(entry->key), position), makeValidUTF8(entry->value));
        }
    }

    std::vector<MetadataField> takeRows() { return std::move(rows_); }

private:
    const MediaAsset& asset_;
    MediaMetadata& metadata_;
    std::vector<MetadataField> rows_;
};

} // namespace

void expandMetadata(const MediaAsset& asset, const std::filesystem::path& file, MediaMetadata& metadata)
{
    RowWriter writer(asset, metadata);
    writer.fileRows(file);
    std::size_t number = 0;
    for (AVStream* stream : asset.tracks()) {
        asset.throwIfCancelled();
        writer.trackRows(stream, ++number);
    }
    writer.tagRows(asset.context()->metadata, "Embedded" + std::string(kSeparator) + std::string(kEmbeddedFormat));
    metadata.fields = writer.takeRows();
}

} // namespace quorv::media
