// The detailed metadata rows of real movies: section order, the exact rows of a track, the
// derived frame rate, bit rate and channel count, the display transform, and which tags
// count as metadata.
#include "QuorvCore/Media/MediaProcessor.h"

#include "MediaFixtures.h"
#include "TestSupport/Fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorv {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Merges only neighbouring rows of one section. A section whose rows are split by another appears
// twice, so the exact comparison also catches interleaved rows.
std::vector<std::string> sectionsInOrder(const MediaMetadata& metadata)
{
    std::vector<std::string> sections;
    for (const MetadataField& field : metadata.fields)
        if (sections.empty() || sections.back() != field.section)
            sections.push_back(field.section);
    return sections;
}

std::vector<std::string> labels(const MediaMetadata& metadata, const std::string& section)
{
    std::vector<std::string> result;
    for (const MetadataField& field : metadata.fields)
        if (field.section == section)
            result.push_back(field.label);
    return result;
}

// Returns the first match. A missing row is recorded as a failure without ending the test, and the
// empty result would make std::stod throw where a number is expected.
std::string value(const MediaMetadata& metadata, const std::string& section, const std::string& label)
{
    for (const MetadataField& field : metadata.fields)
        if (field.section == section && field.label == label)
            return field.value;
    ADD_FAILURE() << "no row " << section << " / " << label;
    return {};
}

TEST(ExpandedMetadata, VideoWithAudioGivesTrackSectionsRowsAndDerivedFigures)
{
    const MediaMetadata metadata = MediaProcessor().metadata(test::h264WithStereoAudio());

    // Only the video track has a section for tags here; the audio track goes straight to the
    // container's entries.
    EXPECT_THAT(sectionsInOrder(metadata),
                ElementsAre("File", "Video", "Track 1 \u00B7 vide", "Track 1 \u00B7 vide \u00B7 Tags",
                            "Track 2 \u00B7 soun", "Embedded \u00B7 container"));
    EXPECT_THAT(labels(metadata, "File"), ElementsAre("Container", "Created", "Modified"));
    EXPECT_EQ(value(metadata, "File", "Container"), "MP4");
    EXPECT_THAT(labels(metadata, "Video"), ElementsAre("Duration", "Display dimensions", "Codec"));
    EXPECT_EQ(value(metadata, "Video", "Duration"), "2.000 seconds");
    EXPECT_EQ(value(metadata, "Video", "Display dimensions"), "320 \u00D7 180");

    const std::string video = "Track 1 \u00B7 vide";
    // The complete list in order, so an added or moved row fails here. No Language row appears for
    // this file, whereas a tagged track shows one.
    EXPECT_THAT(labels(metadata, video),
                ElementsAreArray({"Track ID", "Start", "Duration", "Estimated bitrate", "Timescale",
                                  "Nominal frame rate", "Encoded dimensions", "Rotation", "Display transform",
                                  "Minimum frame duration", "Format 1", "Format 1 \u00B7 Extradata",
                                  "Format 1 \u00B7 Level", "Format 1 \u00B7 Profile"}));
    EXPECT_EQ(value(metadata, video, "Track ID"), "1");
    EXPECT_EQ(value(metadata, video, "Start"), "0.000 seconds");
    EXPECT_EQ(value(metadata, video, "Timescale"), "12800");
    EXPECT_EQ(value(metadata, video, "Nominal frame rate"), "25.000 fps");
    EXPECT_EQ(value(metadata, video, "Rotation"), "0\u00B0");
    EXPECT_EQ(value(metadata, video, "Display transform"), "[1.0, 0.0, 0.0, 1.0, 0.0, 0.0]");
    // One frame at 25 fps lasts 1/25 = 0.04 seconds, or 512 ticks of the 12800 timescale.
    EXPECT_EQ(value(metadata, video, "Minimum frame duration"), "0.040000 seconds");
    EXPECT_EQ(value(metadata, video, "Format 1"), "avc1");
    EXPECT_EQ(value(metadata, video, "Format 1 \u00B7 Profile"), "Baseline");
    // Only the start is compared, which leaves the remaining codec data open.
    EXPECT_THAT(value(metadata, video, "Format 1 \u00B7 Extradata"), ::testing::StartsWith("Base64: AULA"));

    const std::string audio = "Track 2 \u00B7 soun";
    EXPECT_EQ(value(metadata, audio, "Format 1"), "mp4a");
    EXPECT_EQ(value(metadata, audio, "Sample rate"), "44100 Hz");
    EXPECT_EQ(value(metadata, audio, "Channels"), "2");
    // AAC is compressed and has no fixed sample depth, so the row is present with 0.
    EXPECT_EQ(value(metadata, audio, "Bits per channel"), "0");

    EXPECT_EQ(metadata.frameRate, 25);
    EXPECT_EQ(metadata.audioChannels, 2);
    // std::stod reads the leading number and ignores the unit after it, so the figures of both
    // rows can be added.
    const double rowSum = std::stod(value(metadata, video, "Estimated bitrate")) +
                          std::stod(value(metadata, audio, "Estimated bitrate"));
    // The lower bound rules out a match of zero with zero. The total must then equal the sum of
    // the track rows, with a tolerance of 1 for figures rounded in the text.
    EXPECT_GT(metadata.bitRate, 100000);
    EXPECT_NEAR(metadata.bitRate, rowSum, 1.0);
}

TEST(ExpandedMetadata, QuarterTurnShowsRotationAndTransformAsStored)
{
    const MediaMetadata metadata = MediaProcessor().metadata(test::rotatedClip());
    const std::string video = "Track 1 \u00B7 vide";
    EXPECT_EQ(value(metadata, video, "Rotation"), "-90\u00B0");
    // The matrix is shown as stored and agrees with the -90° row. Encoded dimensions stay 320 ×
    // 180, and only the display dimensions are swapped to 180 × 320.
    EXPECT_EQ(value(metadata, video, "Display transform"), "[0.0, -1.0, 1.0, 0.0, 0.0, 0.0]");
    EXPECT_EQ(value(metadata, video, "Encoded dimensions"), "320 \u00D7 180");
    EXPECT_EQ(value(metadata, "Video", "Display dimensions"), "180 \u00D7 320");
}

TEST(ExpandedMetadata, TagsAreMetadataItemsNotStructuralBoxes)
{
    // The title and creation time are set on the container, the language on the first video
    // stream, so the two levels can be told apart below.
    const MediaMetadata metadata = MediaProcessor().metadata(test::clipWithMetadata(
        "-metadata title=Harbour -metadata creation_time=2020-01-01T00:00:00Z -metadata:s:v:0 language=eng"));
    const std::string video = "Track 1 \u00B7 vide";
    EXPECT_EQ(value(metadata, video, "Language"), "eng");
    // Language comes directly after Track ID, ahead of Start.
    EXPECT_EQ(labels(metadata, video)[1], "Language");
    // The encoder entry is not among the options above; the muxer adds it. Numbering counts only
    // the entries shown, so the creation time leaves no gap.
    EXPECT_THAT(labels(metadata, "Embedded \u00B7 container"), ElementsAre("title [1]", "encoder [2]"));
    EXPECT_EQ(value(metadata, "Embedded \u00B7 container", "title [1]"), "Harbour");
    // Searches inside the label, so a numbered form such as "creation_time [3]" would be caught as
    // well. The lower-case "language [" matches that form and not the track's own Language row.
    for (const MetadataField& field : metadata.fields)
        for (const char* structural : {"major_brand", "minor_version", "compatible_brands", "handler_name",
                                       "vendor_id", "creation_time", "language ["})
            EXPECT_EQ(field.label.find(structural), std::string::npos) << field.section << " / " << field.label;
}

TEST(ExpandedMetadata, CoverArtIsNeitherATrackNorTheVideo)
{
    const MediaMetadata metadata = MediaProcessor().metadata(test::videoWithCoverArt());
    EXPECT_EQ(metadata.codec, "H.264");
    // The width, like the codec, must come from the movie and not from the picture.
    EXPECT_EQ(metadata.width, 320);
    // Accepts track 1 with its subsections, such as Tags, and any section that does not begin with
    // "Track". A section for a second track would fail.
    for (const MetadataField& field : metadata.fields)
        EXPECT_TRUE(field.section.rfind("Track 1 \u00B7 vide", 0) == 0 || field.section.rfind("Track", 0) != 0)
            << field.section;
    EXPECT_EQ(value(metadata, "Track 1 \u00B7 vide", "Format 1"), "avc1");
}

TEST(ExpandedMetadata, TimedDataTrackKeepsItsOwnCodeAndProResHasNoAudioRows)
{
    // The -timecode option makes the muxer add a timecode track, which gives this file a second
    // track without any sound.
    const auto withTimecode = test::generatedMedia(
        "-f lavfi -i testsrc2=size=320x180:rate=25:duration=1 -c:v prores_ks -profile:v 2 -timecode 01:00:00:00",
        "timecode.mov");
    const MediaMetadata metadata = MediaProcessor().metadata(withTimecode);
    EXPECT_EQ(metadata.codec, "ProRes");
    EXPECT_EQ(value(metadata, "File", "Container"), "MOV");
    // Profile 2 of the encoder is standard ProRes 422, whose sample code is apcn; the row keeps
    // that code while the codec field shows the family name.
    EXPECT_EQ(value(metadata, "Track 1 \u00B7 vide", "Format 1"), "apcn");
    EXPECT_EQ(value(metadata, "Track 2 \u00B7 tmcd", "Format 1"), "tmcd");
    // A second track alone must not count as audio: there are no channels, and the loop checks
    // that no section, the timecode track's included, has a sample rate.
    EXPECT_EQ(metadata.audioChannels, 0);
    for (const MetadataField& field : metadata.fields)
        EXPECT_NE(field.label, "Sample rate");
}

} // namespace
} // namespace quorv
