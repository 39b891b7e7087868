// Reading duration, display size, codec name and capture date from real movies, and the
// refusals for files that are not readable movies or have no video track.
#include "QuorvCore/Media/MediaProcessor.h"

#include "MediaFixtures.h"
#include "QuorvCore/Catalogue/LibraryError.h"
#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/InternetDateTime.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>

namespace quorv {
namespace {

using test::TempDir;

// Returns the code of the LibraryError that reading the file throws. Exceptions of other types
// pass through and fail the test by themselves.
LibraryError::Code errorCode(const std::filesystem::path& file)
{
    try {
        MediaProcessor().metadata(file);
    } catch (const LibraryError& error) {
        return error.code();
    }
    ADD_FAILURE() << file << " was read";
    // Reached only when the read succeeded. No case in these tests expects this code, so the
    // caller's comparison fails too and names the case.
    return LibraryError::Code::overlappingRoot;
}

TEST(MediaMetadata, CodecNamesDisplaySizesAndDurations)
{
    struct Case {
        const char* name;
        // Held as a function so that each clip is made inside its own trace, and a failure while
        // making it names the case.
        std::function<std::filesystem::path()> file;
        const char* codec;
        std::int64_t width, height;
        double duration;
    };
    // The rotated clip is stored as 320×180 and must be reported as 180×320, with both sizes
    // positive even though the transform itself yields signed ones.
    const Case cases[] = {
        {"H.264 with audio", test::h264WithStereoAudio, "H.264", 320, 180, 2.0},
        {"HEVC hvc1", [] { return test::hevcClip("hvc1"); }, "HEVC", 320, 180, 1.0},
        {"HEVC hev1 keeps its code", [] { return test::hevcClip("hev1"); }, "hev1", 320, 180, 1.0},
        {"ProRes 422", test::proResClip, "ProRes", 320, 180, 1.0},
        {"quarter turn shows portrait", test::rotatedClip, "H.264", 180, 320, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MediaMetadata metadata = MediaProcessor().metadata(c.file());
        EXPECT_EQ(metadata.codec, c.codec);
        EXPECT_EQ(metadata.width, c.width);
        EXPECT_EQ(metadata.height, c.height);
        // AAC is stored in whole frames of 1024 samples, about 0.02 s each, so the audio can run
        // slightly past the nominal length.
        EXPECT_NEAR(metadata.duration, c.duration, 0.05);
        EXPECT_FALSE(metadata.captured);
        EXPECT_FALSE(metadata.fields.empty());
    }
}

TEST(MediaMetadata, RefusesFilesThatAreNotReadableMovies)
{
    TempDir folder;
    // This clip has its index after the media data, so the first half alone can't be interpreted.
    const auto indexAtEnd = test::truncatedCopy(test::h264WithStereoAudio(), folder.path(), 0.5, "cut.mp4");
    std::filesystem::path text = folder / "notes.mp4";
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // read. The content is a playlist under a movie's name, which a reader choosing the format by
    // content would follow.
    std::ofstream(text) << "#EXTM3U\nhttp://127.0.0.1:9/segment.ts\n";
    struct Case {
        const char* name;
        std::filesystem::path file;
        LibraryError::Code code;
    };
    // The first three can't be opened as movies at all. The last opens well but holds only sound
    // and a cover, and so gets a code of its own.
    const Case cases[] = {
        {"index at the end cut off", indexAtEnd, LibraryError::Code::unreadableVideo},
        {"playlist text is not probed", text, LibraryError::Code::unreadableVideo},
        {"missing file", folder / "gone.mov", LibraryError::Code::unreadableVideo},
        {"cover art is not a video track", test::audioWithCoverArt(), LibraryError::Code::noVideoTrack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorCode(c.file), c.code);
    }
}

TEST(MediaMetadata, HeaderIntactWithMediaDataCutStillDescribesTheMovie)
{
    TempDir folder;
    // The index comes first here, so it survives the cut to 30 percent as long as it fits in that
    // part. The duration is still the full 2 s because it is read from the index, not from the
    // remaining media data.
    const auto faststart = test::generatedMedia(
        "-f lavfi -i testsrc2=size=320x180:rate=25:duration=2 -c:v libx264 -preset ultrafast -movflags +faststart",
        "faststart.mp4");
    const auto cut = test::truncatedCopy(faststart, folder.path(), 0.3, "faststart-cut.mp4");
    const MediaMetadata metadata = MediaProcessor().metadata(cut);
    EXPECT_EQ(metadata.codec, "H.264");
    EXPECT_NEAR(metadata.duration, 2.0, 0.05);
    EXPECT_EQ(metadata.width, 320);
}

TEST(MediaMetadata, CaptureDateFromCreationDateItemsLastOneDeciding)
{
    // The same instant as 12:34:56 at an offset of two hours, which the first two cases write
    // without and with a colon.
    const double expected = *parseInternetDateTime("2024-05-01T10:34:56Z", {});
    struct Case {
        const char* name;
        std::string options;
        std::optional<double> captured;
    };
    // use_metadata_tags makes the muxer keep keys it doesn't know, such as the QuickTime creation
    // date. In the third case that item has fractional seconds and yields no date, and it still
    // overrides the valid date item, so the result is empty.
    const Case cases[] = {
        {"date item with a phone-style offset", "-metadata date=2024-05-01T12:34:56+0200", expected},
        {"creation date with a colon offset",
         "-movflags use_metadata_tags -metadata com.apple.quicktime.creationdate=2024-05-01T12:34:56+02:00", expected},
        {"fractional creation date clears the date item",
         "-movflags use_metadata_tags -metadata date=2024-05-01T12:34:56+0200 "
         "-metadata com.apple.quicktime.creationdate=2024-05-01T12:34:56.500Z",
         std::nullopt},
        {"encode time is not a capture date", "-metadata creation_time=2020-01-01T00:00:00Z", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MediaProcessor().metadata(test::clipWithMetadata(c.options)).captured, c.captured);
    }
}

TEST(MediaMetadata, SharedSamplesAreDescribedOrRefusedWithoutCrashing)
{
    struct Case {
        const char* file;
        std::optional<LibraryError::Code> error;
        std::int64_t width = 0, height = 0;
    };
    // The refused sample leaves its sizes at 0, as they are never compared.
    const Case cases[] = {
        {"minimal.mp4", std::nullopt, 320, 240},
        {"white.mp4", std::nullopt, 320, 240},
        {"video_rotation_90.mp4", std::nullopt, 60, 100},
        {"short-cenc.mp4", std::nullopt, 320, 240},
        {"bipbop_nonfragment_header.mp4", std::nullopt, 400, 300},
        {"chunk_out_of_range.mp4", LibraryError::Code::unreadableVideo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto file = test::sharedPath("media-samples") / c.file;
        if (c.error) {
            EXPECT_EQ(errorCode(file), *c.error);
            // A refused file has no metadata to check, so the loop moves on to the next sample.
            continue;
        }
        const MediaMetadata metadata = MediaProcessor().metadata(file);
        EXPECT_EQ(metadata.codec, "H.264");
        EXPECT_EQ(metadata.width, c.width);
        EXPECT_EQ(metadata.height, c.height);
        EXPECT_GT(metadata.duration, 0);
        EXPECT_FALSE(metadata.captured);
    }
}

TEST(MediaMetadata, StopRequestedBeforehandCancels)
{
    std::stop_source stop;
    // Stopping before the call makes the outcome independent of timing. The result must be
    // Cancelled, not a LibraryError that would blame the file.
    stop.request_stop();
    EXPECT_THROW(MediaProcessor().metadata(test::h264WithStereoAudio(), stop.get_token()), Cancelled);
}

} // namespace
} // namespace quorv
