/*
 * Reads a movie's facts from its header and produces its preview stills. metadata opens the file,
 * rejects it without a usable duration or a video track, and fills one result. previews gets its
 * times from sampleTimes, hands them all to a parallel decoder, then takes the stills back in
 * index order to write and list them. The contact sheet comes last, built from the finished list.
 */
#include "QuorvCore/Media/MediaProcessor.h"

#include "QuorvCore/Catalogue/LibraryError.h"
#include "QuorvCore/Media/Internal/ContactSheet.h"
#include "QuorvCore/Media/Internal/ExpandedMetadata.h"
#include "QuorvCore/Media/Internal/FourCharCode.h"
#include "QuorvCore/Media/Internal/JPEGFile.h"
#include "QuorvCore/Media/Internal/MediaAsset.h"
#include "QuorvCore/Media/Internal/ParallelStillDecoder.h"
#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/InternetDateTime.h"
#include "QuorvCore/Support/Uuid.h"

#include <fmt/format.h>

#include <cmath>

namespace quorv {

namespace {

// The creation-date items in the order they are read; the last one present decides, so an
// unparsable later item clears a date taken from an earlier one. The header's encode time
// ("creation_time") is not a capture date.
std::optional<double> captureDate(const AVDictionary* containerTags)
{
    std::optional<double> captured;
    // Keys must match in exact case; a missing one leaves the earlier result alone.
    for (const char* key : {"date", "com.apple.quicktime.creationdate"})
        if (const AVDictionaryEntry* entry = av_dict_get(containerTags, key, nullptr, AV_DICT_MATCH_CASE))
            captured = parseInternetDateTime(entry->value, {.compactOffset = true});
    return captured;
}

} // namespace

MediaMetadata MediaProcessor::metadata(const std::filesystem::path& file, std::stop_token stop) const
{
    const media::MediaAsset asset(file, std::move(stop));
    const auto duration = asset.duration();
    if (!duration || !std::isfinite(*duration) || *duration <= 0)
        throw LibraryError(LibraryError::Code::unreadableVideo);
    const AVStream* video = asset.firstVideoTrack();
    if (!video)
        throw LibraryError(LibraryError::Code::noVideoTrack);

    // The size is that of the picture as displayed, so a quarter turn swaps the sides. The
    // transform can yield negative sides, hence the fabs below.
    const auto [width, height] = media::MediaAsset::displayTransform(video).displaySize(video->codecpar->width,
                                                                                         video->codecpar->height);
    MediaMetadata result;
    result.duration = *duration;
    result.width = std::llround(std::fabs(width));
    result.height = std::llround(std::fabs(height));
    result.codec = media::codecName(video->codecpar->codec_tag);
    result.captured = captureDate(asset.context()->metadata);
    media::expandMetadata(asset, file, result);
    return result;
}

std::vector<double> MediaProcessor::sampleTimes(double duration, const std::optional<MediaTimeRange>& range, int count)
{
    // Checked first, since the times below divide by count and scale with the duration.
    if (!std::isfinite(duration) || duration <= 0 || count < 1 || count > 48)
        throw LibraryError(LibraryError::Code::invalidRange);
    double lo = 0, hi = duration;
    if (range) {
        lo = range->lower;
        hi = range->upper;
        // Written as a negated condition so that a NaN bound, for which each comparison is false,
        // is rejected too.
        if (!(lo >= 0 && hi <= duration && lo < hi))
            throw LibraryError(LibraryError::Code::invalidRange);
    }
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(count));
    // Takes the middle of each slice: 0 to 10 with count 4 gives 1.25, 3.75, 6.25 and 8.75. The
    // range's very ends, where a frame may be lacking, are not asked for.
    for (int i = 0; i < count; ++i)
        times.push_back(lo + (hi - lo) * (i + 0.5) / count);
    return times;
}

std::vector<PreviewFrame> MediaProcessor::previews(const std::filesystem::path& file, const std::string& assetID,
                                                   double duration, const std::filesystem::path& output,
                                                   const std::string& relativeOutput,
                                                   const std::optional<MediaTimeRange>& range, int count,
                                                   const std::function<void()>& verify, std::stop_token stop) const
{
    // Runs before the folder is created, so an invalid range leaves the disk untouched.
    const std::vector<double> times = sampleTimes(duration, range, count);
    std::filesystem::create_directories(output);

    // Stills are decoded ahead; they are checked, written and listed in order here.
    media::ParallelStillDecoder decoder(file, times, kMaximumStillDimension, stop);
    std::vector<PreviewFrame> frames;
    for (std::size_t i = 0; i < times.size(); ++i) {
        throwIfCancelled(stop);
        verify();
        media::DecodedStill still = decoder.take(i);
        // Taking the still may last a while; a stop or a failed verify in that time must keep it
        // from being written.
        throwIfCancelled(stop);
        verify();
        // Two digits suffice for indices 0 to 47, so the names sort in sample order.
        const std::string name = fmt::format("frame-{:02}.jpg", i);
        media::writeJPEG(still.image, output / name);
        // Keeps both the asked time and the time of the frame delivered, which can differ.
        frames.push_back({makeUUID(), assetID, static_cast<std::int64_t>(i), times[i], still.actual,
                          relativeOutput + "/" + name});
    }
    // Reached only when each still was written, as an error above leaves the function first.
    media::writeContactSheet(frames, output, stop);
    return frames;
}

} // namespace quorv
