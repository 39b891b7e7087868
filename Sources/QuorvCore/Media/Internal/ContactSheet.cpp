/*
 * Composes numbered stills into one labelled grid and saves it as a JPEG. For each frame in turn,
 * the still is read back, fitted to its cell, resized, pasted onto a shared canvas and labelled
 * with its timecode. The layout functions derive every position from the frame's index alone, so
 * cells do not depend on one another.
 */
#include "QuorvCore/Media/Internal/ContactSheet.h"

#include "QuorvCore/Catalogue/Timecode.h"
#include "QuorvCore/Media/Image/RGBImage.h"
#include "QuorvCore/Media/Internal/JPEGFile.h"
#include "QuorvCore/Media/Internal/LabelFont.h"
#include "QuorvCore/Support/Cancelled.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace quorv::media {

namespace {

constexpr std::uint8_t kBackgroundLevel = 11; // grey 0.045
constexpr std::uint8_t kLabelLevel = 217;     // grey 0.85

// Cells fill row by row: index 5 is column 1 of row 1, so its corner is at (400, 250).
std::pair<int, int> cellOrigin(std::size_t index)
{
    return {static_cast<int>(index % ContactSheetLayout::kColumns) * ContactSheetLayout::kCellWidth,
            static_cast<int>(index / ContactSheetLayout::kColumns) * ContactSheetLayout::kCellHeight};
}

// Copies the image row by row, clipped to the canvas, so a position partly outside is allowed.
// With left at -3, copying starts at image column 3 and lands on canvas column 0.
void paste(RGBImage& canvas, const RGBImage& image, int left, int top)
{
    for (int y = 0; y < image.height; ++y) {
        const int canvasY = top + y;
        if (canvasY < 0 || canvasY >= canvas.height)
            continue;
        const int firstX = std::max(0, -left);
        const int lastX = std::min(image.width, canvas.width - left);
        if (firstX < lastX)
            std::copy_n(image.pixel(firstX, y), (lastX - firstX) * 3, canvas.pixel(left + firstX, canvasY));
    }
}

} // namespace

std::pair<int, int> ContactSheetLayout::canvasSize(std::size_t count)
{
    // Rounds up to whole rows: 5 stills give (5 + 3) / 4 = 2 rows, 500 pixels high. No stills give
    // a height of 0.
    const auto rows = static_cast<int>((count + kColumns - 1) / kColumns);
    return {kColumns * kCellWidth, rows * kCellHeight};
}

SheetRect ContactSheetLayout::imageRect(std::size_t index, int stillWidth, int stillHeight)
{
    const auto [cellX, cellY] = cellOrigin(index);
    // The tighter side decides the scale. A 1920 by 1080 still compares 0.2 with about 0.194 and
    // is drawn about 373.3 by 210, starting at about (13.3, 8) in cell 0. Both still dimensions
    // must be above zero.
    const double scale = std::min(static_cast<double>(kBoxWidth) / stillWidth, static_cast<double>(kBoxHeight) / stillHeight);
    const double width = stillWidth * scale, height = stillHeight * scale;
    const double centreX = cellX + kBoxMargin + kBoxWidth / 2.0;
    const double centreY = cellY + kBoxMargin + kBoxHeight / 2.0;
    return {centreX - width / 2, centreY - height / 2, width, height};
}

std::pair<int, int> ContactSheetLayout::labelOrigin(std::size_t index)
{
    const auto [cellX, cellY] = cellOrigin(index);
    // In cell 0 the baseline starts at (12, 238), 20 pixels below the picture box, which ends at
    // 218.
    return {cellX + kLabelInset, cellY + kCellHeight - kLabelInset};
}

void writeContactSheet(const std::vector<PreviewFrame>& frames, const std::filesystem::path& folder,
                       std::stop_token stop)
{
    const auto [width, height] = ContactSheetLayout::canvasSize(frames.size());
    RGBImage canvas(width, height, kBackgroundLevel);
    const LabelFont font(ContactSheetLayout::kLabelPixelSize);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        throwIfCancelled(stop);
        // One still in memory at a time, read back from the file just written.
        const auto still = readJPEG(folder / fmt::format("frame-{:02}.jpg", i));
        // The index still advances, so later stills keep their own cells.
        if (!still)
            continue;
        const SheetRect rect = ContactSheetLayout::imageRect(i, still->width, still->height);
        // A very thin still can round to 0, so each side is held to at least one pixel before
        // resizing.
        const int drawnWidth = std::max(1, static_cast<int>(std::lround(rect.width)));
        const int drawnHeight = std::max(1, static_cast<int>(std::lround(rect.height)));
        paste(canvas, resized(*still, drawnWidth, drawnHeight), static_cast<int>(std::lround(rect.x)),
              static_cast<int>(std::lround(rect.y)));
        const auto [labelX, labelY] = ContactSheetLayout::labelOrigin(i);
        font.draw(canvas, timecode(frames[i].actual), labelX, labelY, kLabelLevel);
    }
    writeJPEG(canvas, folder / "contact-sheet.jpg");
}

} // namespace quorv::media
