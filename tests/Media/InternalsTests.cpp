// Pure pieces of the media layer: four-character codes and codec names, display transforms
// and picture orientation, HEVC temporal sub-layers.
#include "QuorvCore/Media/Image/DisplayTransform.h"
#include "QuorvCore/Media/Image/RGBImage.h"
#include "QuorvCore/Media/Internal/FourCharCode.h"
#include "QuorvCore/Media/Internal/HEVCSubLayers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

namespace quorv::media {
namespace {

// Packs the first character into the lowest byte, so tag("avc1") would give 0x31637661, the number
// written out in the first case below.
constexpr std::uint32_t tag(const char (&code)[5])
{
    // Going through unsigned char keeps a character of 0x80 or above from being sign-extended,
    // which would set all the higher bytes of the result.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])) << 24;
}

TEST(FourCharCode, CodecNamesFollowTheExactTable)
{
    struct Case {
        std::uint32_t tag;
        const char* codec;
        const char* formatText;
    };
    // A code outside the table keeps its own four letters as its name (hev1, avc3, ap4x). One that
    // isn't plain text becomes "Video", and its text is then the decimal value of the bytes read
    // in the other order: 0x61E96331 is 1642685233.
    const Case cases[] = {
        {0x31637661, "H.264", "avc1"},
        {tag("hvc1"), "HEVC", "hvc1"},
        {tag("hev1"), "hev1", "hev1"},
        {tag("avc3"), "avc3", "avc3"},
        {tag("apch"), "ProRes", "apch"},
        {tag("apcn"), "ProRes", "apcn"},
        {tag("apco"), "ProRes", "apco"},
        {tag("apcs"), "ProRes", "apcs"},
        {tag("ap4h"), "ProRes", "ap4h"},
        {tag("ap4x"), "ap4x", "ap4x"},
        // "a", 0xE9, "c", "1" read most significant first: 0x61E96331.
        {0x3163E961, "Video", "1642685233"},
        {0, "Video", "\0\0\0\0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formatText);
        EXPECT_EQ(codecName(c.tag), c.codec);
        // The text for a zero tag is four NUL characters. strlen would stop at the first and give
        // 0, so that case passes its length of 4 explicitly.
        EXPECT_EQ(formatCodeText(c.tag), std::string(c.formatText, c.tag == 0 ? 4 : std::strlen(c.formatText)));
    }
}

TEST(DisplayTransform, SizeAndRotationFromTheStoredMatrix)
{
    struct Case {
        const char* name;
        DisplayTransform transform;
        double width, height, rotation;
    };
    // The expected sizes are a*1920 + c*1080 and b*1920 + d*1080, with their signs kept and the
    // offsets left out. With b = 1 and c = -1 that gives -1080 by 1920, at 90 degrees.
    const Case cases[] = {
        {"identity", {}, 1920, 1080, 0},
        {"quarter turn as a phone stores it", {0, 1, -1, 0, 1080, 0}, -1080, 1920, 90},
        {"quarter turn as a remux stores it", {0, -1, 1, 0, 0, 0}, 1080, -1920, -90},
        {"half turn", {-1, 0, 0, -1, 1920, 1080}, -1920, -1080, 180},
        {"stretched", {2, 0, 0, 1, 0, 0}, 3840, 1080, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [width, height] = c.transform.displaySize(1920, 1080);
        EXPECT_DOUBLE_EQ(width, c.width);
        EXPECT_DOUBLE_EQ(height, c.height);
        EXPECT_DOUBLE_EQ(c.transform.rotationDegrees(), c.rotation);
    }
    // The nine entries are fixed-point numbers in rows of three, where 65536 stands for 1.0. Entry
    // 1 becomes b and entry 3 becomes c, so swapping them would reverse the direction of the turn.
    const std::int32_t matrix[9] = {0, -65536, 0, 65536, 0, 0, 0, 0, 1 << 30};
    const DisplayTransform stored = DisplayTransform::fromMatrix(matrix);
    EXPECT_EQ(stored.b, -1);
    EXPECT_EQ(stored.c, 1);
}

TEST(ImageOps, OrientationMovesTheTopLeftCornerWhereTheTransformShowsIt)
{
    // A 3×2 picture whose top-left pixel is marked.
    RGBImage image(3, 2);
    image.pixel(0, 0)[0] = 255;
    struct Case {
        const char* name;
        DisplayTransform transform;
        int width, height, markX, markY;
    };
    // The marked pixel covers 0..1 in both directions. Under the clockwise turn x' = 2 - y runs
    // from 1 to 2 and y' = x from 0 to 1, so the mark lands in pixel (1, 0) of a 2×3 picture.
    const Case cases[] = {
        {"identity", {}, 3, 2, 0, 0},
        {"clockwise quarter turn", {0, 1, -1, 0, 2, 0}, 2, 3, 1, 0},
        {"counter-clockwise quarter turn", {0, -1, 1, 0, 0, 3}, 2, 3, 0, 2},
        {"half turn", {-1, 0, 0, -1, 3, 2}, 3, 2, 2, 1},
        {"mirrored", {-1, 0, 0, 1, 3, 0}, 3, 2, 2, 0},
        {"free rotation is left as stored", {0.7071, 0.7071, -0.7071, 0.7071, 0, 0}, 3, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RGBImage shown = oriented(image, c.transform);
        // The sizes are asserted, not just expected, because the mark's position may lie outside a
        // picture of another size.
        ASSERT_EQ(shown.width, c.width);
        ASSERT_EQ(shown.height, c.height);
        EXPECT_EQ(shown.pixel(c.markX, c.markY)[0], 255);
    }
}

// The tighter side sets the scale: 1920×1080 is halved to 960×540. A picture already inside the
// box keeps its size, and 4000×2, whose height would shrink to 0.48, still gets a height of 1.
TEST(ImageOps, FitWithinScalesDownOnlyAndKeepsProportions)
{
    EXPECT_EQ(fitWithin(1920, 1080, 960, 960), std::make_pair(960, 540));
    EXPECT_EQ(fitWithin(1080, 1920, 960, 960), std::make_pair(540, 960));
    EXPECT_EQ(fitWithin(320, 180, 960, 960), std::make_pair(320, 180));
    EXPECT_EQ(fitWithin(4000, 2, 960, 960), std::make_pair(960, 1));
}

// Parameter-set units whose sub-layer counts sit where the syntax puts them.
const std::vector<std::uint8_t> kVPSOneLayer = {0x40, 0x01, 0x0c, 0x01, 0xff, 0xff};
// Differs from the one-layer unit only in its fourth byte. The three bits above the lowest hold
// the count minus one, so 0x03 means two layers.
const std::vector<std::uint8_t> kVPSTwoLayers = {0x40, 0x01, 0x0c, 0x03, 0xff, 0xff};
const std::vector<std::uint8_t> kSPSOneLayer = {0x42, 0x01, 0x01, 0x01, 0x60, 0x00};
// The third byte holds the count here, in the same three bits: 0x05 gives 2, meaning three layers.
const std::vector<std::uint8_t> kSPSThreeLayers = {0x42, 0x01, 0x05, 0x01, 0x60, 0x00};
// Carries no sub-layer count, so a record with this unit alone has no answer.
const std::vector<std::uint8_t> kPPS = {0x44, 0x01, 0xc1, 0x72};

// An 'hvcC' record holding one array per unit.
std::vector<std::uint8_t> configurationRecord(const std::vector<std::vector<std::uint8_t>>& units)
{
    std::vector<std::uint8_t> record(22, 0);
    record[0] = 1;
    // This byte is the same in every record although the expected counts differ, so the answer has
    // to come from the units.
    record[21] = 0x0f;
    record.push_back(static_cast<std::uint8_t>(units.size()));
    for (const auto& unit : units) {
        // Each array starts with its unit type, then two-byte big-endian values for the number of
        // units (1) and the unit's length. Units must be non-empty and shorter than 256 bytes,
        // since only the low length byte is filled in.
        record.insert(record.end(), {static_cast<std::uint8_t>(0x80 | (unit[0] >> 1)), 0, 1, 0,
                                     static_cast<std::uint8_t>(unit.size())});
        record.insert(record.end(), unit.begin(), unit.end());
    }
    return record;
}

std::vector<std::uint8_t> annexB(const std::vector<std::vector<std::uint8_t>>& units)
{
    std::vector<std::uint8_t> bytes;
    for (const auto& unit : units) {
        // The leading zero also sets this form apart from a configuration record, which starts
        // with 1.
        bytes.insert(bytes.end(), {0, 0, 0, 1});
        bytes.insert(bytes.end(), unit.begin(), unit.end());
    }
    return bytes;
}

TEST(HEVCSubLayers, LargestCountOfTheParameterSetsInEitherForm)
{
    auto cutShort = configurationRecord({kVPSTwoLayers});
    // The record is 23 + 5 + 6 = 34 bytes long. Cutting it to 31 leaves three bytes of a unit that
    // claims six, and the byte with the layer count is among those lost.
    cutShort.resize(cutShort.size() - 3);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> extradata;
        std::optional<int> subLayers;
    };
    const Case cases[] = {
        {"record, one layer", configurationRecord({kVPSOneLayer, kSPSOneLayer, kPPS}), 1},
        {"record, two layers in the video parameter set", configurationRecord({kVPSTwoLayers, kSPSOneLayer}), 2},
        {"record, three layers in the sequence parameter set", configurationRecord({kVPSOneLayer, kSPSThreeLayers}), 3},
        {"start codes, one layer", annexB({kVPSOneLayer, kSPSOneLayer, kPPS}), 1},
        {"start codes, two layers", annexB({kVPSTwoLayers, kSPSOneLayer, kPPS}), 2},
        {"record without parameter sets", configurationRecord({}), std::nullopt},
        {"picture parameter set only", configurationRecord({kPPS}), std::nullopt},
        {"unit cut short by the record's end", cutShort, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hevcTemporalSubLayers(c.extradata.data(), c.extradata.size()), c.subLayers);
    }
}

} // namespace
} // namespace quorv::media
