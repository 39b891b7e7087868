// The contact sheet's grid, the placement of stills in their boxes and labels, and cells
// left plain where a still cannot be read back.
#include "QuorvCore/Media/Internal/ContactSheet.h"

#include "QuorvCore/Media/Internal/JPEGFile.h"
#include "QuorvCore/Support/Cancelled.h"
#include "TestSupport/TempDir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>

namespace quorv::media {
namespace {

TEST(ContactSheetLayout, GridBoxesAndLabelsFromTheTopLeft)
{
    // Cells are 400 by 250, four to a row, and the width stays 1600 even for one still. A started
    // row counts in full: 13 stills need four rows, hence 1000.
    EXPECT_EQ(ContactSheetLayout::canvasSize(12), std::make_pair(1600, 750));
    EXPECT_EQ(ContactSheetLayout::canvasSize(24), std::make_pair(1600, 1500));
    EXPECT_EQ(ContactSheetLayout::canvasSize(13), std::make_pair(1600, 1000));
    EXPECT_EQ(ContactSheetLayout::canvasSize(1), std::make_pair(1600, 250));

    struct Case {
        const char* name;
        std::size_t index;
        int width, height;
        SheetRect rect;
    };
    // A still is scaled to fit a 384 by 210 box that begins 8 inside its cell, and is centred
    // there. The portrait scales by 210/960 to a width of 118.125 around x = 200. The wide still
    // is limited by width instead: 1000 by 100 becomes 384 by 38.4, centred on y = 113.
    const Case cases[] = {
        {"portrait in the first cell", 0, 540, 960, {200 - 118.125 / 2, 8, 118.125, 210}},
        {"landscape in the first cell", 0, 960, 540, {200 - 1120.0 / 6, 8, 1120.0 / 3, 210}},
        {"small still is enlarged", 5, 320, 180, {600 - 1120.0 / 6, 258, 1120.0 / 3, 210}},
        {"wide still fills the box width", 3, 1000, 100, {1208, 113 + 250 * 0 - 19.2, 384, 38.4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SheetRect rect = ContactSheetLayout::imageRect(c.index, c.width, c.height);
        EXPECT_NEAR(rect.x, c.rect.x, 1e-9);
        EXPECT_NEAR(rect.y, c.rect.y, 1e-9);
        EXPECT_NEAR(rect.width, c.rect.width, 1e-9);
        EXPECT_NEAR(rect.height, c.rect.height, 1e-9);
    }
    EXPECT_EQ(ContactSheetLayout::labelOrigin(0), std::make_pair(12, 238));
    // Index 5 is column 1, row 1, so the origin of the first label moves by 400 and 250: 12 + 400
    // = 412 and 238 + 250 = 488.
    EXPECT_EQ(ContactSheetLayout::labelOrigin(5), std::make_pair(412, 488));
}

class ContactSheetDrawing : public ::testing::Test {
protected:
    // Five white 320×180 stills, labelled 0:00 ... 0:04.
    std::vector<PreviewFrame> writeStills()
    {
        std::vector<PreviewFrame> frames;
        for (int i = 0; i < 5; ++i) {
            writeJPEG(RGBImage(320, 180, 255), folder_ / fmt::format("frame-{:02}.jpg", i));
            // The recorded path has a folder "p" that does not exist under folder_, so a still is
            // found by its file name in the folder handed to the sheet.
            frames.push_back({"ID", "CLIP", i, i + 0.5, i + 0.5, fmt::format("p/frame-{:02}.jpg", i)});
        }
        return frames;
    }

    // Brightest level of the green channel inside the rectangle.
    int brightest(const RGBImage& image, int left, int top, int width, int height)
    {
        // An empty rectangle gives 0. The rectangle has to lie inside the image, as nothing is
        // clipped here.
        int level = 0;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                level = std::max<int>(level, image.pixel(x, y)[1]);
        return level;
    }

    test::TempDir folder_;
};

TEST_F(ContactSheetDrawing, UnreadableStillLeavesItsCellPlainAndUnlabelled)
{
    const auto frames = writeStills();
    std::filesystem::remove(folder_ / "frame-02.jpg");
    // One still is missing and one exists but cannot be decoded; both must end as a plain cell
    // without failing the sheet.
    std::ofstream(folder_ / "frame-03.jpg") << "not a picture";
    writeContactSheet(frames, folder_.path(), {});

    const auto sheet = readJPEG(folder_ / "contact-sheet.jpg");
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->width, 1600);
    // Five stills take two rows of 250, so cells 5 to 7 exist but stay empty.
    ASSERT_EQ(sheet->height, 500);
    // Drawn cells: white picture in the box, light label text in the band below it.
    for (int cell : {0, 1, 4}) {
        SCOPED_TRACE(cell);
        const int left = (cell % 4) * 400, top = (cell / 4) * 250;
        // JPEG is lossy, so white is accepted from 245 and the dark background up to 30.
        EXPECT_GE(sheet->pixel(left + 200, top + 113)[1], 245);
        EXPECT_GE(brightest(*sheet, left + 12, top + 222, 60, 20), 150);
        // The band to the right of the short label must stay dark, so the bright pixels found
        // before it are text and not a light strip.
        EXPECT_LE(brightest(*sheet, left + 200, top + 222, 190, 26), 30);
    }
    // Plain cells: the unreadable stills and the empty rest of the last row.
    for (int cell : {2, 3, 5, 6, 7}) {
        SCOPED_TRACE(cell);
        const int left = (cell % 4) * 400, top = (cell / 4) * 250;
        // Covers the whole cell, so a label without its picture would fail too.
        EXPECT_LE(brightest(*sheet, left, top, 400, 250), 30);
    }
}

TEST_F(ContactSheetDrawing, CancelledSheetIsNotWritten)
{
    const auto frames = writeStills();
    std::stop_source stop;
    // Stopped before the call, so the sheet must notice it without any still having to fail.
    stop.request_stop();
    EXPECT_THROW(writeContactSheet(frames, folder_.path(), stop.get_token()), Cancelled);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "contact-sheet.jpg"));
}

} // namespace
} // namespace quorv::media
