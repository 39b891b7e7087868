// The contact sheet: every still of a set in a grid of four columns, each scaled to fit its
// cell's picture box and labelled with its timecode, written beside the stills as
// "contact-sheet.jpg". Layout figures use a top-left origin. Internal to Media.
#pragma once

#include "QuorvCore/Records/PreviewFrame.h"

#include <cstddef>
#include <filesystem>
#include <stop_token>
#include <utility>
#include <vector>

namespace quorv::media {

struct SheetRect {
    double x = 0, y = 0, width = 0, height = 0;
};

struct ContactSheetLayout {
    static constexpr int kColumns = 4;
    static constexpr int kCellWidth = 400;
    static constexpr int kCellHeight = 250;
    static constexpr int kBoxMargin = 8;
    static constexpr int kBoxWidth = 384;
    static constexpr int kBoxHeight = 210;
    static constexpr int kLabelInset = 12;
    static constexpr int kLabelPixelSize = 14;

    // Canvas (width, height) for `count` stills: 1600 wide, 250 per row of four.
    static std::pair<int, int> canvasSize(std::size_t count);
    // Where a still of the given size is drawn in cell `index`: scaled to fit the box whole
    // (small stills are enlarged), centred in it.
    static SheetRect imageRect(std::size_t index, int stillWidth, int stillHeight);
    // Start of the label's baseline in cell `index`.
    static std::pair<int, int> labelOrigin(std::size_t index);
};

// Draws the sheet of `frames`, reading still i back from "frame-%02d.jpg" in `folder` (a
// still that cannot be read leaves its cell plain, without a label), and writes it there.
// Throws Cancelled between stills when the stop was requested (nothing is written), and
// the errors of writing a JPEG.
void writeContactSheet(const std::vector<PreviewFrame>& frames, const std::filesystem::path& folder,
                       std::stop_token stop);

} // namespace quorv::media
