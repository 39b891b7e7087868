// The monospaced label face of contact sheets (DejaVu Sans Mono) drawn with FreeType onto
// RGB pictures. Internal to Media.
#pragma once

#include "QuorvCore/Media/Image/RGBImage.h"
#include "QuorvCore/Media/Internal/FFmpegHandles.h"

#include <filesystem>
#include <string_view>

namespace quorv::media {

class LabelFont {
public:
    static constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

    // Throws std::runtime_error when the font cannot be loaded.
    explicit LabelFont(int pixelSize, const std::filesystem::path& fontFile = kDefaultFontFile);

    // Draws one line of ASCII text in the grey `level` with its baseline starting at
    // (x, baselineY), top-left origin; glyphs are blended by their coverage and clipped
    // to the picture.
    void draw(RGBImage& image, std::string_view text, int x, int baselineY, std::uint8_t level) const;

private:
    FreeTypeLibraryPtr library_;
    FreeTypeFacePtr face_;
};

} // namespace quorv::media
