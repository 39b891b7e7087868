/*
 * Builds the movies that the media tests read, by passing ffmpeg options and an output name to
 * generatedMedia. Clips that need another clip as input ask for that one first and put its quoted
 * path into their own options. The colour clips share one filter that turns the frame number into
 * a colour, so a decoded picture tells which frame or second it came from. truncatedCopy stands
 * apart: it works on a finished file and writes into a folder chosen by the caller.
 */
#include "MediaFixtures.h"

#include "TestSupport/Fixtures.h"

#include <fmt/format.h>

#include <cmath>

namespace quorv::test {

namespace {

// Ends in a space because callers append their encoder options directly.
const std::string kSmallPicture = "-f lavfi -i testsrc2=size=320x180:rate=25:duration=1 ";

} // namespace

std::string quoted(const std::filesystem::path& path)
{
    std::string text = "'";
    // A single quote can't be escaped inside single quotes, so the text is closed, an escaped
    // quote added and the text reopened: it's becomes 'it'\''s'.
    for (char c : path.string())
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

std::filesystem::path h264WithStereoAudio()
{
    // The sine source is mono, and -ac 2 makes it the two channels that the enrichment tests look
    // for. Without faststart the index is written last, so a copy cut in half loses it.
    return generatedMedia("-f lavfi -i testsrc2=size=320x180:rate=25:duration=2 -f lavfi -i sine=frequency=440:duration=2 "
                          "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -ac 2",
                          "h264-stereo.mp4");
}

std::filesystem::path hevcClip(const std::string& tag)
{
    // The tag is also part of the file name, which keeps the hvc1 and hev1 clips apart.
    return generatedMedia(kSmallPicture + "-c:v libx265 -preset ultrafast -x265-params log-level=error -tag:v " + tag,
                          "hevc-" + tag + ".mp4");
}

std::filesystem::path proResClip()
{
    return generatedMedia(kSmallPicture + "-c:v prores_ks -profile:v 2", "prores.mov");
}

std::filesystem::path rotatedClip()
{
    // Full-resolution chroma and a quantiser of 0 keep the red corner from bleeding into the black
    // around it.
    const auto marked = generatedMedia("-f lavfi -i color=c=black:size=320x180:rate=25:duration=1 "
                                       "-vf drawbox=x=0:y=0:w=40:h=40:color=red:t=fill "
                                       "-c:v libx264 -preset ultrafast -pix_fmt yuv444p -qp 0",
                                       "marked.mp4");
    // Encoding ignores the rotate option; a stream copy writes it into the track header.
    return generatedMedia("-i " + quoted(marked) + " -c copy -metadata:s:v:0 rotate=90", "rotated.mp4");
}

std::filesystem::path audioWithCoverArt()
{
    // The attached_pic flag is what makes the picture a cover; without it the file would have an
    // ordinary one-frame video track.
    return generatedMedia("-f lavfi -i sine=duration=1 -f lavfi -i color=c=red:size=64x64:duration=1 "
                          "-map 0:a -map 1:v -c:a aac -ac 2 -c:v mjpeg -frames:v 1 -disposition:v:0 attached_pic",
                          "cover-art.mp4");
}

std::filesystem::path videoWithCoverArt()
{
    const auto cover = generatedMedia("-f lavfi -i color=c=red:size=64x64 -frames:v 1 -c:v mjpeg", "cover.jpg");
    const auto video = generatedMedia(kSmallPicture + "-c:v libx264 -preset ultrafast", "plain.mp4");
    // The cover is mapped first and so becomes video stream 0, with the movie as stream 1. A
    // reader that simply took the first video stream would get the still picture.
    return generatedMedia("-i " + quoted(cover) + " -i " + quoted(video) +
                              " -map 0 -map 1 -c copy -disposition:v:0 attached_pic -disposition:v:1 default",
                          "video-cover-art.mp4");
}

std::filesystem::path clipWithMetadata(const std::string& metadataOptions)
{
    return generatedMedia(kSmallPicture + "-c:v libx264 -preset ultrafast " + metadataOptions, "tagged.mp4");
}

namespace {

// Draws colour number N mod 6 in frame N of a tiny picture.
std::string colourPerFrameFilter()
{
    std::string red, green, blue;
    // In any frame only one of the six terms is non-zero. Frame 8 gives 8 mod 6 = 2, so red and
    // green add up to 0 and blue to 255.
    for (int i = 0; i < 6; ++i) {
        const auto* colour = kSaturatedColours[i];
        red += fmt::format("eq(mod(N,6),{})*{}+", i, colour[0]);
        green += fmt::format("eq(mod(N,6),{})*{}+", i, colour[1]);
        blue += fmt::format("eq(mod(N,6),{})*{}+", i, colour[2]);
    }
    // Each sum ends in a plus sign, and the 0 placed after it completes the expression.
    return fmt::format("format=gbrp,geq=r='{}0':g='{}0':b='{}0'", red, green, blue);
}

} // namespace

std::filesystem::path colourSecondsClip()
{
    // Colours are made on a tiny picture (one frame per second) and scaled up, which is far
    // quicker than drawing every 1080p frame.
    const std::string filter = colourPerFrameFilter() +
                               ",scale=1920:1080:flags=neighbor:out_color_matrix=bt709:out_range=tv,fps=25,format=yuv420p";
    // At one source frame per second N counts seconds, and fps=25 then repeats each picture 25
    // times. Turning off scene-cut detection stops the colour changes from adding key frames,
    // which leaves them 250 frames, or ten seconds, apart.
    return generatedMedia("-f lavfi -i nullsrc=size=16x9:rate=1:duration=60 -vf \"" + filter +
                              "\" -c:v libx264 -preset ultrafast -g 250 -keyint_min 250 -sc_threshold 0 "
                              "-colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv",
                          "colour-seconds.mp4");
}

std::filesystem::path colourFramesClip()
{
    const std::string filter = colourPerFrameFilter() + ",scale=320:180:flags=neighbor,format=yuv420p";
    // Fixed runs of three B-frames, whose middle one may be a reference, make decoding order
    // differ from display order. Scene cuts are off because every frame changes colour and could
    // otherwise become a key frame.
    return generatedMedia("-f lavfi -i nullsrc=size=16x9:rate=25:duration=4 -vf \"" + filter +
                              "\" -c:v libx264 -preset medium -g 50 -x264-params bframes=3:b-adapt=0:b-pyramid=normal:scenecut=0",
                          "colour-frames.mp4");
}

std::filesystem::path hevcColourFramesClip(int temporalSubLayers)
{
    const std::string filter = colourPerFrameFilter() + ",scale=320:180:flags=neighbor,format=yuv420p";
    // The encoder option is given the count minus one: 0 for a single sub-layer and 1 for two. The
    // count is also in the file name, so the variants don't replace each other.
    return generatedMedia("-f lavfi -i nullsrc=size=16x9:rate=25:duration=4 -vf \"" + filter +
                              "\" -c:v libx265 -preset medium -x265-params log-level=error:bframes=3:b-pyramid=1:"
                              "keyint=25:min-keyint=25:scenecut=0:temporal-layers=" +
                              std::to_string(temporalSubLayers - 1) + " -tag:v hvc1",
                          fmt::format("hevc-colour-frames-{}.mp4", temporalSubLayers));
}

std::filesystem::path faststartColourFramesClip()
{
    const std::string filter = colourPerFrameFilter() + ",scale=320:180:flags=neighbor,format=yuv420p";
    // With 300 frames and a key frame every 50, a seek point comes every two seconds.
    return generatedMedia("-f lavfi -i nullsrc=size=16x9:rate=25:duration=12 -vf \"" + filter +
                              "\" -c:v libx264 -preset ultrafast -g 50 -keyint_min 50 -sc_threshold 0 "
                              "-movflags +faststart",
                          "colour-frames-faststart.mp4");
}

std::filesystem::path truncatedCopy(const std::filesystem::path& source, const std::filesystem::path& folder,
                                    double fraction, const std::string& name)
{
    const auto copy = folder / name;
    // Throws if the folder already holds a file of that name, so each copy needs its own. The
    // shared source is never changed.
    std::filesystem::copy_file(source, copy);
    // The size is rounded down: half of 1001 bytes keeps 500. The fraction should lie between 0
    // and 1, because a larger one would lengthen the copy.
    std::filesystem::resize_file(copy, static_cast<std::uintmax_t>(std::floor(std::filesystem::file_size(source) * fraction)));
    return copy;
}

} // namespace quorv::test
