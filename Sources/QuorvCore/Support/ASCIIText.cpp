/*
 * Changes, compares and trims text byte by byte without consulting the locale, so the bytes of
 * multi-byte UTF-8 characters pass through unchanged.
 */
#include "QuorvCore/Support/ASCIIText.h"

#include <algorithm>

namespace quorv {

namespace {

char lowered(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isASCIIWhitespace(char c)
{
    // The range from tab to CR also covers LF, VT and FF.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

std::string asciiLowercased(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), lowered);
    return lower;
}

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b)
{
    // Given both end iterators, `std::equal` returns false for texts of different length.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lowered(x) == lowered(y); });
}

std::string_view trimmedASCIIWhitespace(std::string_view text)
{
    while (!text.empty() && isASCIIWhitespace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isASCIIWhitespace(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace quorv
