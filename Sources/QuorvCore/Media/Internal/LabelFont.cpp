/*
 * Loads one font face at a fixed pixel size and blends its glyphs into RGB pictures. The
 * constructor hands each FreeType object to its owning pointer as soon as it exists, so a later
 * failure releases it; draw then renders character by character into the face's single glyph slot.
 * Because that slot is overwritten although draw is const, one LabelFont must not draw from two
 * threads at once.
 */
#include "QuorvCore/Media/Internal/LabelFont.h"

#include <stdexcept>

namespace quorv::media {

LabelFont::LabelFont(int pixelSize, const std::filesystem::path& fontFile)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        throw std::runtime_error("Unable to start FreeType");
    library_.reset(library);
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0)
        throw std::runtime_error("Unable to load the label font " + fontFile.string());
    face_.reset(face);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        throw std::runtime_error("Unable to size the label font " + fontFile.string());
}

void LabelFont::draw(RGBImage& image, std::string_view text, int x, int baselineY, std::uint8_t level) const
{
    FT_Face face = face_.get();
    int penX = x;
    for (unsigned char character : text) {
        if (FT_Load_Char(face, character, FT_LOAD_RENDER) != 0)
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int left = penX + face->glyph->bitmap_left;
        // bitmap_top counts upwards from the baseline while picture rows count downwards, hence
        // the subtraction.
        const int top = baselineY - face->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int y = top + static_cast<int>(row);
            if (y < 0 || y >= image.height)
                continue;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const int px = left + static_cast<int>(column);
                if (px < 0 || px >= image.width)
                    continue;
                // Coverage runs from 0 (picture kept) to 255 (level replaces it), and 127 rounds
                // to nearest: black under level 255 at coverage 128 gives 32767 / 255 = 128.
                const int coverage = bitmap.buffer[row * bitmap.pitch + column];
                std::uint8_t* pixel = image.pixel(px, y);
                for (int channel = 0; channel < 3; ++channel)
                    pixel[channel] = static_cast<std::uint8_t>((pixel[channel] * (255 - coverage) + level * coverage + 127) / 255);
            }
        }
        // The advance is in 1/64 pixel, so the shift leaves whole pixels.
        penX += static_cast<int>(face->glyph->advance.x >> 6);
    }
}

} // namespace quorv::media
