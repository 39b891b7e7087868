/*
 * Follows a still from a JPEG file to the normalised colour planes CLIP takes as input. The whole
 * path runs on stills made by ffmpeg, which are uniform in colour so that scaling cannot change
 * them. Cropping and resampling are checked apart on pictures painted pixel by pixel, one of which
 * is also encoded and decoded again. Files that cannot be read as a picture must all end in the
 * same error code.
 */
#include "QuorvCore/Search/ImagePreprocessing.h"

#include "QuorvCore/Search/VisualError.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/TempDir.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>

namespace quorv {
namespace {

using test::generatedMedia;

// A one-frame JPEG made by ffmpeg without chroma subsampling.
std::filesystem::path stillOf(const std::string& source, const std::string& name)
{
    // The yuvj format is full range, so black is stored as 0; the quality setting keeps
    // compression losses small.
    return generatedMedia(source + " -frames:v 1 -pix_fmt yuvj444p -q:v 1", name);
}

// The channels are int, so values and differences such as 255 - green can go into one std::max
// call.
struct Pixel {
    int red, green, blue;
};

Pixel pixelAt(const RGBImage& image, int column, int row)
{
    // Rows are packed with 3 bytes per pixel and no padding. The cast makes the product a size_t
    // before it can overflow an int.
    const std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(row) * image.width + column) * 3;
    return {p[0], p[1], p[2]};
}

// width x height, each pixel coloured by `colour(column, row)`.
RGBImage paint(int width, int height, const std::function<Pixel(int, int)>& colour)
{
    RGBImage image(width, height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const Pixel p = colour(column, row);
            std::uint8_t* target = image.pixels.data() + (static_cast<std::size_t>(row) * width + column) * 3;
            // The cast keeps only the low byte, so the colour function must return values from 0
            // to 255.
            target[0] = static_cast<std::uint8_t>(p.red);
            target[1] = static_cast<std::uint8_t>(p.green);
            target[2] = static_cast<std::uint8_t>(p.blue);
        }
    return image;
}

TEST(ImagePreprocessing, UniformStillsGiveThePublishedPlaneValues)
{
    struct Case {
        const char* name;
        std::string colour;
        float red, green, blue;
        float tolerance;
    };
    // A plane value is (v - mean) / deviation with v from 0 to 1: black gives -0.4815 / 0.2686,
    // about -1.792, and full red 0.5185 / 0.2686, about 1.930. One 8-bit step in red is about
    // 0.0146, so the tolerance of 0.03 allows two steps for JPEG's colour conversion.
    const Case cases[] = {
        {"black", "black", -0.48145466f / 0.26862954f, -1.7521f, -1.4802f, 1e-3f},
        {"red", "0xFF0000", 1.930f, -1.752f, -1.480f, 0.03f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto planes = clipImageInput(stillOf("-f lavfi -i color=c=" + c.colour + ":s=960x540", std::string(c.name) + ".jpg"));
        ASSERT_EQ(planes.size(), 3u * 224 * 224);
        const float expected[3] = {c.red, c.green, c.blue};
        for (int channel = 0; channel < 3; ++channel) {
            // The channels lie one after the other and are not interleaved; green, for example,
            // starts at 50176.
            const auto first = planes.begin() + channel * 224 * 224;
            // If the lowest and the highest value are both close to the expected one, so is
            // everything between them.
            const auto [low, high] = std::minmax_element(first, first + 224 * 224);
            EXPECT_NEAR(*low, expected[channel], c.tolerance) << "channel " << channel;
            EXPECT_NEAR(*high, expected[channel], c.tolerance) << "channel " << channel;
        }
    }
}

// Columns < 420 red, 420-1499 green, >= 1500 blue: exactly the bands the crop cuts away.
void expectAllGreen(const RGBImage& square)
{
    ASSERT_EQ(square.width, 224);
    ASSERT_EQ(square.height, 224);
    int worst = 0;
    for (int row = 0; row < 224; ++row)
        for (int column = 0; column < 224; ++column) {
            const Pixel p = pixelAt(square, column, row);
            // Takes the largest error of any channel, counting missing green as well as stray red
            // or blue.
            worst = std::max({worst, p.red, p.blue, 255 - p.green});
        }
    EXPECT_LE(worst, 6);
}

// Encodes exact pixels (ffmpeg's colour conversion would smear the band edges first).
void writeJPEG(const RGBImage& image, const std::filesystem::path& file)
{
    tjhandle encoder = tjInitCompress();
    // A null pointer lets tjCompress2 allocate the output itself, which is why tjFree has to
    // release it.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(tjCompress2(encoder, image.pixels.data(), image.width, 0, image.height, TJPF_RGB, &jpeg, &size, TJSAMP_444,
                          100, TJFLAG_ACCURATEDCT), 0);
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read back.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(jpeg), static_cast<std::streamsize>(size));
    tjFree(jpeg);
    tjDestroy(encoder);
}

TEST(ImagePreprocessing, FillCropsTheCentreOfWideAndTallStills)
{
    // The centre square of a 1920 x 1080 picture starts at (1920 - 1080) / 2 = 420 and ends before
    // 1500, just where the colours change.
    const auto bands = [](int position) {
        return position < 420 ? Pixel{255, 0, 0} : position < 1500 ? Pixel{0, 255, 0} : Pixel{0, 0, 255};
    };
    {
        SCOPED_TRACE("landscape JPEG");
        test::TempDir folder;
        writeJPEG(paint(1920, 1080, [&](int column, int) { return bands(column); }), folder / "bands.jpg");
        const std::optional<RGBImage> decoded = readJPEG(folder / "bands.jpg");
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->width, 1920);
        ASSERT_EQ(decoded->height, 1080);
        expectAllGreen(fillSquare(*decoded, 224));
    }
    {
        SCOPED_TRACE("portrait");
        expectAllGreen(fillSquare(paint(1080, 1920, [&](int, int row) { return bands(row); }), 224));
    }
}

TEST(ImagePreprocessing, ShrinkingAveragesAndEnlargingInterpolates)
{
    // 2-pixel stripes average to grey instead of aliasing to one of them
    const RGBImage stripes = paint(896, 896, [](int column, int) {
        return column % 2 ? Pixel{255, 255, 255} : Pixel{0, 0, 0};
    });
    // 896 / 224 = 4, so two black and two white columns fall on each output column. Their mean is
    // 127.5, hence 128 with a tolerance of 1.
    const RGBImage grey = fillSquare(stripes, 224);
    for (int column : {0, 57, 223})
        EXPECT_NEAR(pixelAt(grey, column, 100).red, 128, 1) << column;

    // 100 x 50, left half red, right half blue: scaled 4.48 times, columns 25-74 remain
    const RGBImage halves = paint(100, 50, [](int column, int) {
        return column < 50 ? Pixel{255, 0, 0} : Pixel{0, 0, 255};
    });
    const RGBImage enlarged = fillSquare(halves, 224);
    EXPECT_EQ(pixelAt(enlarged, 0, 0).red, 255);
    // Output column 109 has its centre at 109.5 / 4.48 = 24.44 in the crop, just before the centre
    // of the last red column at 24.5. Column 114 lies at 25.56, just past the first blue centre at
    // 25.5.
    EXPECT_EQ(pixelAt(enlarged, 109, 223).red, 255);
    EXPECT_EQ(pixelAt(enlarged, 114, 223).blue, 255);
    EXPECT_EQ(pixelAt(enlarged, 223, 0).blue, 255);
    // At 112.5 / 4.48 = 25.11 this column lies between those two centres and must mix both
    // colours.
    const Pixel middle = pixelAt(enlarged, 112, 0);
    EXPECT_GT(middle.red, 0);
    EXPECT_GT(middle.blue, 0);
}

TEST(ImagePreprocessing, UnreadableStillsFailAsUnreadable)
{
    test::TempDir folder;
    std::ofstream(folder / "text.jpg") << "not a picture";
    const auto good = stillOf("-f lavfi -i color=c=black:s=320x180", "black-small.jpg");
    std::ifstream source(good, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    // Half the file keeps a valid header but loses picture data. It must fail and not yield a
    // partly filled picture.
    std::ofstream(folder / "truncated.jpg", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(folder / "empty.jpg");

    for (const char* name : {"missing.jpg", "text.jpg", "truncated.jpg", "empty.jpg"}) {
        SCOPED_TRACE(name);
        try {
            (void)clipImageInput(folder / name);
            ADD_FAILURE() << "must fail";
        } catch (const VisualError& error) {
            EXPECT_EQ(error.code(), VisualError::Code::imageUnreadable);
        }
    }
}

} // namespace
} // namespace quorv
