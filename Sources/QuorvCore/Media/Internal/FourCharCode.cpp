/*
 * Turns FFmpeg codec tags into text. All three public functions rely on one helper that unpacks
 * the tag's bytes lowest first, and codecName and formatCodeText differ only in what they fall
 * back on when the bytes are not ASCII.
 */
#include "QuorvCore/Media/Internal/FourCharCode.h"

#include <array>
#include <string_view>

namespace quorv::media {

namespace {

std::array<unsigned char, 4> charactersInReadingOrder(std::uint32_t codecTag)
{
    // The lowest byte is the first character: 0x31637661 gives 0x61, 0x76, 0x63, 0x31, which reads
    // "avc1".
    return {static_cast<unsigned char>(codecTag & 0xFF), static_cast<unsigned char>((codecTag >> 8) & 0xFF),
            static_cast<unsigned char>((codecTag >> 16) & 0xFF), static_cast<unsigned char>(codecTag >> 24)};
}

} // namespace

std::optional<std::string> fourCharText(std::uint32_t codecTag)
{
    std::string text;
    for (unsigned char character : charactersInReadingOrder(codecTag)) {
        if (character > 127)
            return std::nullopt;
        text += static_cast<char>(character);
    }
    return text;
}

std::string formatCodeText(std::uint32_t codecTag)
{
    if (auto text = fourCharText(codecTag))
        return *text;
    // Rebuilds the number with the first character on top, so bytes FF 00 00 00 (tag 0xFF) print
    // as 4278190080, not 255.
    std::uint32_t bigEndianValue = 0;
    for (unsigned char character : charactersInReadingOrder(codecTag))
        bigEndianValue = (bigEndianValue << 8) | character;
    return std::to_string(bigEndianValue);
}

std::string codecName(std::uint32_t codecTag)
{
    // Must precede the text lookup: four zero bytes pass the ASCII test and would come back as a
    // name of NUL characters.
    if (codecTag == 0)
        return "Video";
    const auto text = fourCharText(codecTag);
    if (!text)
        return "Video";
    if (*text == "avc1")
        return "H.264";
    if (*text == "hvc1")
        return "HEVC";
    for (std::string_view prores : {"apch", "apcn", "apco", "apcs", "ap4h"})
        if (*text == prores)
            return "ProRes";
    return *text;
}

} // namespace quorv::media
