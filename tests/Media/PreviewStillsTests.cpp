// Sample times, exact-time stills (timing, colour, orientation, size), the verify check,
// cancellation and the contact sheet written after the stills.
#include "QuorvCore/Media/MediaProcessor.h"

#include "MediaFixtures.h"
#include "QuorvCore/Catalogue/LibraryError.h"
#include "QuorvCore/Media/Internal/JPEGFile.h"
#include "QuorvCore/Support/Cancelled.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/TempDir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <set>
#include <thread>

namespace quorv {
namespace {

using test::TempDir;

// Passed as the verify callback where a test wants the run to go through undisturbed; the tests on
// failing and cancelling pass their own.
const auto kNoCheck = [] {};

// Gives the largest difference over the three channels, so a tolerance bounds each channel by
// itself: {250, 6, 0} against {255, 0, 0} gives 6, not 11. The bytes are promoted to int before
// the subtraction, so a negative difference does not wrap. Both pointers must have three readable
// bytes.
int levelDistance(const std::uint8_t* pixel, const std::uint8_t* expected)
{
    int worst = 0;
    for (int channel = 0; channel < 3; ++channel)
        worst = std::max(worst, std::abs(pixel[channel] - expected[channel]));
    return worst;
}

TEST(SampleTimes, CentresTimesInEqualSlices)
{
    // Each time is the middle of its slice: 60 s in 12 slices makes 5 s each, so the first time is
    // 2.5 s and the last 57.5 s.
    const auto whole = MediaProcessor::sampleTimes(60, std::nullopt, 12);
    ASSERT_EQ(whole.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ(whole[i], 2.5 + 5.0 * i);
    // Times count from the start of the clip, not of the range: 10 to 20 s in two slices of 5 s
    // gives 12.5 and 17.5.
    EXPECT_EQ(MediaProcessor::sampleTimes(60, MediaTimeRange{10, 20}, 2), (std::vector<double>{12.5, 17.5}));
    // A range may end exactly at the duration; the table of refused cases below goes past it by
    // half a second.
    EXPECT_EQ(MediaProcessor::sampleTimes(8, MediaTimeRange{0, 8}, 1), std::vector<double>{4});
    // 48 is the largest count accepted, and it does not depend on the length of the clip: here the
    // slices are 1/48 s long.
    EXPECT_EQ(MediaProcessor::sampleTimes(1, std::nullopt, 48).size(), 48u);
}

TEST(SampleTimes, RefusesCountsDurationsAndRangesOutsideTheClip)
{
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double duration;
        std::optional<MediaTimeRange> range;
        int count;
    };
    // Each row breaks one rule and keeps the others. The counts 0 and 49 lie just outside the
    // accepted 1 to 48. Every ordered comparison with a NaN is false, so a check that only asks
    // whether the duration is at or below zero would let that row through.
    const Case cases[] = {
        {"count 0", 60, std::nullopt, 0},
        {"count 49", 60, std::nullopt, 49},
        {"duration 0", 0, std::nullopt, 12},
        {"infinite duration", infinity, std::nullopt, 12},
        {"not a number", std::nan(""), std::nullopt, 12},
        {"range before the start", 60, MediaTimeRange{-1, 10}, 12},
        {"range after the end", 60, MediaTimeRange{10, 60.5}, 12},
        {"empty range", 60, MediaTimeRange{10, 10}, 12},
        {"reversed range", 60, MediaTimeRange{20, 10}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            MediaProcessor::sampleTimes(c.duration, c.range, c.count);
            // A non-fatal failure keeps the loop going, so one accepted case does not hide the
            // rows after it. It raises no exception, so the handler below does not see it.
            ADD_FAILURE() << "accepted";
        } catch (const LibraryError& error) {
            EXPECT_EQ(error.code(), LibraryError::Code::invalidRange);
        }
    }
}

TEST(PreviewStills, ExactTimeStillsOfHDVideoKeepTheirColoursAndTimes)
{
    TempDir storage;
    const auto output = storage / "staging";
    // The files go into the output folder, while the returned paths are built from the separate
    // prefix. That is why the loop compares the path as text but opens the still under the output
    // folder.
    const auto frames = MediaProcessor().previews(test::colourSecondsClip(), "CLIP", 60, output, "previews/CLIP/r1",
                                                  std::nullopt, 12, kNoCheck);
    ASSERT_EQ(frames.size(), 12u);
    std::set<std::string> ids;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const PreviewFrame& frame = frames[i];
        ids.insert(frame.id);
        EXPECT_EQ(frame.assetID, "CLIP");
        EXPECT_EQ(frame.ordinal, static_cast<std::int64_t>(i));
        // The requested times fall in the middle of a frame: 2.5 s is 62.5 frames at 25 fps, so
        // frame 62 is shown, which starts at 2.48 s. The 5 s step is 125 whole frames, so the gap
        // of 0.02 s is the same for all twelve stills.
        EXPECT_DOUBLE_EQ(frame.requested, 2.5 + 5.0 * static_cast<double>(i));
        // 25 fps: the frame shown at t started at most one frame duration earlier.
        EXPECT_NEAR(frame.actual, frame.requested - 0.02, 1e-6);
        EXPECT_EQ(frame.path, fmt::format("previews/CLIP/r1/frame-{:02}.jpg", i));

        const auto still = readJPEG(output / fmt::format("frame-{:02}.jpg", i));
        ASSERT_TRUE(still);
        EXPECT_EQ(still->width, 960);
        EXPECT_EQ(still->height, 540);
        // The clip changes colour once a second, so the whole second of the frame's own time picks
        // the colour: 2.48 s gives index 2, and 7.48 s gives 7 mod 6 = 1.
        const auto* expected = test::kSaturatedColours[static_cast<int>(std::floor(frame.actual)) % 6];
        // The two points away from the centre catch a still that is only partly decoded or has its
        // rows shifted, which the centre alone could miss.
        for (const auto& [x, y] : {std::pair{480, 270}, std::pair{100, 100}, std::pair{860, 440}})
            EXPECT_LE(levelDistance(still->pixel(x, y), expected), 10) << "at " << x << "," << y;
    }
    // Equal ids would collapse in the set, so a size of 12 proves that they are distinct.
    EXPECT_EQ(ids.size(), 12u);
    EXPECT_DOUBLE_EQ(frames[0].actual, 2.48);
    // The contact sheet lies beside the stills but is not among the returned frames, whose number
    // stays at the count asked for.
    const auto sheet = readJPEG(output / "contact-sheet.jpg");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->width, 1600);
    EXPECT_EQ(sheet->height, 750);
}

// Every still of a clip that shows colour N mod 6 in frame N (25 fps) is the frame on screen
// at its time, decoded whole.
void expectStillsShowTheirFrames(const std::filesystem::path& file, double duration, int count)
{
    TempDir storage;
    const auto frames = MediaProcessor().previews(file, "CLIP", duration, storage / "s", "p", std::nullopt, count,
                                                  kNoCheck);
    // A fatal assertion leaves only this helper, so the calling test goes on to its next step.
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        // With 4 s and 24 stills the first time is 1/12 s, or 2.08 frames, so frame 2 with start
        // 0.08 s is expected. For 24 or 48 stills over 4 s no time falls on the border between two
        // frames, so rounding in the product cannot change the frame number.
        const auto frameNumber = static_cast<int>(std::floor(frames[i].requested * 25));
        EXPECT_NEAR(frames[i].actual, frameNumber / 25.0, 1e-6);
        const auto still = readJPEG(storage / "s" / fmt::format("frame-{:02}.jpg", i));
        ASSERT_TRUE(still);
        // These points suit a 320 by 180 picture: the centre and two near opposite corners.
        // Another clip size needs other points.
        for (const auto& [x, y] : {std::pair{160, 90}, std::pair{10, 10}, std::pair{310, 170}})
            EXPECT_LE(levelDistance(still->pixel(x, y), test::kSaturatedColours[frameNumber % 6]), 24)
                << "at " << x << "," << y;
    }
}

TEST(PreviewStills, ExactFramesOfVideoWithReorderedFrames)
{
    // Reordered frames are stored in decoding order, which differs from display order, so a still
    // has to be chosen by presentation time. Neighbouring frames have different colour indices, so
    // a still that is one frame off fails the colour check as well as the time check.
    expectStillsShowTheirFrames(test::colourFramesClip(), 4, 24);
}

TEST(PreviewStills, ExactFramesOfHEVCWithOneOrTwoTemporalSubLayers)
{
    // In the two-layer clip the frames of the upper layer are marked non-reference; every
    // frame they refer to must still be decoded.
    for (const int subLayers : {1, 2}) {
        SCOPED_TRACE(subLayers);
        const auto file = test::hevcColourFramesClip(subLayers);
        // Checks the fixture before relying on it, since a clip with a single layer would pass
        // without testing anything about the second. The header field holds the number of layers
        // minus one, so two layers must print 1. ffmpeg logs to stderr, hence the redirect, and
        // the status compared is that of grep, the last command in the pipe.
        ASSERT_EQ(test::runCommand(fmt::format("ffmpeg -hide_banner -i {} -c copy -bsf:v trace_headers -f null - 2>&1 | "
                                               "grep -q 'sps_max_sub_layers_minus1 .* = {}$'",
                                               test::quoted(file), subLayers - 1)),
                  0)
            << "the encoder did not make " << subLayers << " sub-layers";
        // 48 stills over 4 s lie about 2.08 frames apart. The first second therefore samples the
        // odd frames 1 to 23 and the next one the even frames from 26 on, so the stills do not all
        // come from frames of one parity.
        expectStillsShowTheirFrames(file, 4, 48);
    }
}

TEST(PreviewStills, TenBitVideoIsConvertedWithItsOwnMatrix)
{
    // Pure red coded with each stream's own matrix must come back as red.
    const std::string red = "-f lavfi -i color=c=red:size=320x180:rate=25:duration=1 -vf format=gbrp,scale=out_color_matrix=";
    struct Case {
        const char* name;
        std::string arguments;
        const char* fileName;
    };
    // In every row the matrix given to the filter and the one written into the stream must agree,
    // or the expected red would be wrong; bt601 and smpte170m name the same matrix. The last row
    // is 8-bit and full range, so it covers the range flag without ten-bit samples.
    const Case cases[] = {
        {"ProRes 422 10-bit BT.709",
         red + "bt709:out_range=tv,format=yuv422p10le -c:v prores_ks -profile:v 2 -colorspace bt709 -color_primaries bt709 -color_trc bt709 "
               "-color_range tv",
         "red-prores.mov"},
        {"HEVC Main 10 BT.2020 PQ",
         red + "bt2020:out_range=tv,format=yuv420p10le -c:v libx265 -preset ultrafast -x265-params log-level=error "
               "-colorspace bt2020nc -color_primaries bt2020 -color_trc smpte2084 -color_range tv",
         "red-hevc10.mp4"},
        {"H.264 BT.601 full range",
         red + "bt601:out_range=pc,format=yuvj420p -c:v libx264 -preset ultrafast -colorspace smpte170m -color_range pc",
         "red-jpeg-range.mp4"},
    };
    const std::uint8_t expected[3] = {255, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir storage;
        const auto file = test::generatedMedia(c.arguments, c.fileName);
        // One still of a 1 s clip is taken at 0.5 s. The returned frames are ignored because only
        // the pixels matter here.
        MediaProcessor().previews(file, "CLIP", 1, storage / "s", "p", std::nullopt, 1, kNoCheck);
        const auto still = readJPEG(storage / "s" / "frame-00.jpg");
        ASSERT_TRUE(still);
        EXPECT_EQ(still->width, 320);
        EXPECT_LE(levelDistance(still->pixel(160, 90), expected), 10);
    }
}

TEST(PreviewStills, RangeStillsFollowTheRange)
{
    TempDir storage;
    const auto frames = MediaProcessor().previews(test::colourSecondsClip(), "CLIP", 60, storage / "range", "ranges/x",
                                                  MediaTimeRange{30, 31}, 4, kNoCheck);
    ASSERT_EQ(frames.size(), 4u);
    for (const PreviewFrame& frame : frames) {
        // Four slices of 0.25 s put the first time at 30.125 s, which shows frame 753 with start
        // 30.12 s. The range begins on a frame border (30 × 25 = 750), so no still may start
        // before 30 s, and each frame must start less than 0.04 s before the time asked for.
        EXPECT_GE(frame.actual, 30.0);
        EXPECT_LE(frame.actual, frame.requested);
        EXPECT_GT(frame.actual + 0.04, frame.requested);
    }
}

TEST(PreviewStills, FailingVerifyStopsBeforeTheFifthStillWithoutASheet)
{
    TempDir storage;
    const auto output = storage / "staging";
    // A type of its own shows that whatever the callback throws reaches the caller as it is, and
    // is not turned into a library error.
    struct VerifyFailed : std::exception {};
    int calls = 0;
    // Called before and after each still: the ninth call is the check before still 5.
    const auto verify = [&] {
        if (++calls == 9)
            throw VerifyFailed();
    };
    EXPECT_THROW(MediaProcessor().previews(test::colourSecondsClip(), "CLIP", 60, output, "p", std::nullopt, 12, verify),
                 VerifyFailed);
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(output))
        files.insert(entry.path().filename().string());
    // Comparing whole sets checks both sides: the four finished stills stay in place, and neither
    // a fifth still, a sheet nor a leftover temporary file is there.
    EXPECT_EQ(files, (std::set<std::string>{"frame-00.jpg", "frame-01.jpg", "frame-02.jpg", "frame-03.jpg"}));
}

TEST(PreviewStills, CancellingStopsPromptly)
{
    TempDir storage;
    std::stop_source stop;
    // Written by the cancelling thread and read by the test only after the join, which is what
    // makes the plain variable correct. The thread object is declared after the values it refers
    // to, so it is also destroyed, and thereby joined, before them.
    std::chrono::steady_clock::time_point requested;
    std::jthread canceller;
    int calls = 0;
    const auto verify = [&] {
        // Stop while the second still is being decoded.
        if (++calls == 3)
            canceller = std::jthread([&] {
                // The third call is the check before the second still. The pause lets the callback
                // return and decoding begin, so the stop arrives during the work and not at a
                // check between stills.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                requested = std::chrono::steady_clock::now();
                stop.request_stop();
            });
    };
    EXPECT_THROW(MediaProcessor().previews(test::colourSecondsClip(), "CLIP", 60, storage / "staging", "p",
                                           std::nullopt, 12, verify, stop.get_token()),
                 Cancelled);
    // The join has to come before the clock comparison, because it orders the write of the request
    // time before the read.
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - requested, std::chrono::seconds(1));
    EXPECT_FALSE(std::filesystem::exists(storage / "staging" / "contact-sheet.jpg"));
}

TEST(PreviewStills, QuarterTurnClipGivesUprightPortraitStills)
{
    TempDir storage;
    const auto frames = MediaProcessor().previews(test::rotatedClip(), "CLIP", 1, storage / "s", "p", std::nullopt, 2,
                                                  kNoCheck);
    ASSERT_EQ(frames.size(), 2u);
    const auto still = readJPEG(storage / "s" / "frame-00.jpg");
    ASSERT_TRUE(still);
    EXPECT_EQ(still->width, 180);
    EXPECT_EQ(still->height, 320);
    // The stored top-left corner is shown at the bottom left by this transform.
    const std::uint8_t red[3] = {255, 0, 0}, black[3] = {0, 0, 0};
    // The three corners pin down the direction of the turn: without one the red would stay at the
    // top left, and the opposite quarter turn would put it at the top right. The points lie 10
    // pixels inside the edges.
    EXPECT_LE(levelDistance(still->pixel(10, 310), red), 24);
    EXPECT_LE(levelDistance(still->pixel(10, 10), black), 24);
    EXPECT_LE(levelDistance(still->pixel(170, 310), black), 24);
}

TEST(PreviewStills, DamagedAndForeignFilesFailWithLibraryErrors)
{
    TempDir storage;
    // The faststart flag moves the index ahead of the media data, so a cut at the end of the file
    // loses samples but keeps the description of the track. With the index at the end, the cut
    // would remove that instead.
    const auto faststart = test::generatedMedia(
        "-f lavfi -i testsrc2=size=320x180:rate=25:duration=2 -c:v libx264 -preset ultrafast -movflags +faststart",
        "faststart.mp4");
    struct Case {
        const char* name;
        std::filesystem::path file;
        LibraryError::Code code;
    };
    const Case cases[] = {
        {"media data cut", test::truncatedCopy(faststart, storage.path(), 0.3, "cut.mp4"),
         LibraryError::Code::unreadableVideo},
        {"no video track", test::audioWithCoverArt(), LibraryError::Code::noVideoTrack},
        {"missing file", storage / "gone.mp4", LibraryError::Code::unreadableVideo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto output = storage / c.name;
        try {
            MediaProcessor().previews(c.file, "CLIP", 2, output, "p", std::nullopt, 12, kNoCheck);
            ADD_FAILURE() << "previews were made";
        } catch (const LibraryError& error) {
            EXPECT_EQ(error.code(), c.code);
        }
        // This also holds when the run failed before the output folder was made, since a path in a
        // missing folder does not exist.
        EXPECT_FALSE(std::filesystem::exists(output / "contact-sheet.jpg"));
    }
}

TEST(PreviewStills, ClipCutShortKeepsTheStillsBeforeTheCut)
{
    // The keyframes every 2 s each start a run of stills decoded apart from the others; the
    // stills are written in order up to the first one whose frame lies past the data kept.
    struct Case {
        double fraction;
        std::size_t written;
    };
    // With one still a second and keyframes every 2 s, each run holds two stills. Three written
    // stills end inside the run of stills 2 and 3, while 6 and 10 end between runs, so both kinds
    // of cut are covered.
    for (const Case& c : {Case{0.3, 3}, Case{0.5, 6}, Case{0.8, 10}}) {
        SCOPED_TRACE(c.fraction);
        TempDir storage;
        const auto file = test::truncatedCopy(test::faststartColourFramesClip(), storage.path(), c.fraction, "cut.mp4");
        const auto output = storage / "s";
        try {
            MediaProcessor().previews(file, "CLIP", 12, output, "p", std::nullopt, 12, kNoCheck);
            ADD_FAILURE() << "previews were made";
        } catch (const LibraryError& error) {
            EXPECT_EQ(error.code(), LibraryError::Code::unreadableVideo);
        }
        std::set<std::string> files, expected;
        for (const auto& entry : std::filesystem::directory_iterator(output))
            files.insert(entry.path().filename().string());
        // Still 2, for example, is frame 62, whose colour index is 62 mod 6 = 2. The comparison of
        // the sets afterwards also rules out a sheet and any still written beyond the first gap.
        for (std::size_t i = 0; i < c.written; ++i) {
            expected.insert(fmt::format("frame-{:02}.jpg", i));
            const auto still = readJPEG(output / fmt::format("frame-{:02}.jpg", i));
            ASSERT_TRUE(still);
            // Still i is taken at i + 0.5 s: frame 25 i + 12.
            EXPECT_LE(levelDistance(still->pixel(160, 90), test::kSaturatedColours[(25 * i + 12) % 6]), 24) << i;
        }
        EXPECT_EQ(files, expected);
    }
}

TEST(PreviewStills, SharedSamplesGiveTheFramesOnScreenOrFailAsUnreadable)
{
    struct Case {
        const char* name;
        // The clip's frames, evenly spaced from 0; none when it cannot be read.
        double frameDuration;
        int frames;
        bool metadataReadable;
    };
    // Zero frames means that previews must fail; the last column tells whether the metadata may
    // still be read, as the two calls can fail independently.
    const Case cases[] = {
        {"minimal.mp4", 0.04, 1, true},
        {"video_rotation_90.mp4", 0.041667, 1, true},
        {"white.mp4", 1.0 / 30, 300, true},
        {"short-cenc.mp4", 0, 0, true},
        {"bipbop_nonfragment_header.mp4", 0, 0, true},
        {"chunk_out_of_range.mp4", 0, 0, false},
    };
    for (const Case& c : cases) {
        const auto file = test::sharedPath("media-samples") / c.name;
        for (const int count : {12, 48}) {
            SCOPED_TRACE(fmt::format("{}, {} stills", c.name, count));
            TempDir storage;
            try {
                const double duration = MediaProcessor().metadata(file).duration;
                EXPECT_TRUE(c.metadataReadable);
                const auto frames =
                    MediaProcessor().previews(file, "CLIP", duration, storage / "s", "p", std::nullopt, count, kNoCheck);
                // Reached only when previews returned, so a file listed with zero frames has to
                // fail the test here, before the division by its frame duration.
                ASSERT_GT(c.frames, 0) << "previews were made";
                ASSERT_EQ(frames.size(), static_cast<std::size_t>(count));
                for (const PreviewFrame& frame : frames) {
                    // The limit to the last frame keeps it on screen until the end of the clip.
                    // With one frame it gives 0 for each time, so that frame must be repeated for
                    // all 12 or 48 stills.
                    const int shown = std::min(static_cast<int>(std::floor(frame.requested / c.frameDuration)), c.frames - 1);
                    EXPECT_NEAR(frame.actual, shown * c.frameDuration, 1e-4) << "at " << frame.requested;
                }
                EXPECT_TRUE(std::filesystem::exists(storage / "s" / "contact-sheet.jpg"));
            } catch (const LibraryError& error) {
                EXPECT_EQ(c.frames, 0) << error.what();
                EXPECT_EQ(error.code(), LibraryError::Code::unreadableVideo);
                // A file that cannot be decoded must fail before its first still is written.
                EXPECT_FALSE(std::filesystem::exists(storage / "s" / "frame-00.jpg"));
            }
        }
    }
}

TEST(PreviewStills, SharedSamplesGiveStillsOrLibraryErrors)
{
    for (const char* name : {"minimal.mp4", "white.mp4", "video_rotation_90.mp4", "short-cenc.mp4",
                             "bipbop_nonfragment_header.mp4", "chunk_out_of_range.mp4"}) {
        SCOPED_TRACE(name);
        TempDir storage;
        const auto file = test::sharedPath("media-samples") / name;
        try {
            const double duration = MediaProcessor().metadata(file).duration;
            const auto frames = MediaProcessor().previews(file, "CLIP", duration, storage / "s", "p", std::nullopt, 12, kNoCheck);
            // Either outcome is accepted, but a success must be complete: all twelve stills and
            // the sheet.
            EXPECT_EQ(frames.size(), 12u);
            EXPECT_TRUE(std::filesystem::exists(storage / "s" / "contact-sheet.jpg"));
        } catch (const LibraryError& error) {
            EXPECT_TRUE(error.code() == LibraryError::Code::unreadableVideo ||
                        error.code() == LibraryError::Code::noVideoTrack)
                << error.what();
        }
    }
    TempDir storage;
    const auto file = test::sharedPath("media-samples/video_rotation_90.mp4");
    // The single time is 0.021 s, inside the clip's one frame of 0.041667 s. The sides checked
    // below are those of the picture after its turn.
    MediaProcessor().previews(file, "CLIP", 0.042, storage / "s", "p", std::nullopt, 1, kNoCheck);
    const auto still = readJPEG(storage / "s" / "frame-00.jpg");
    ASSERT_TRUE(still);
    EXPECT_EQ(still->width, 60);
    EXPECT_EQ(still->height, 100);
}

} // namespace
} // namespace quorv
