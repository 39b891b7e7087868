/*
 * Prepares user text for matching in SQL: a query becomes folded words, and a file type becomes an
 * escaped LIKE pattern.
 */
#include "QuorvCore/Catalogue/SearchCondition.h"

#include "QuorvCore/Support/ASCIIText.h"
#include "QuorvCore/Support/Unicode.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace quorv {

std::vector<std::string> searchWords(std::string_view query)
{
    const std::string folded = foldText(makeValidUTF8(query));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(folded.data());
    const auto length = static_cast<std::int32_t>(folded.size());
    std::vector<std::string> words;
    std::int32_t wordStart = 0;
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t characterStart = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (u_isUWhiteSpace(c)) {
            if (characterStart > wordStart)
                words.emplace_back(folded, wordStart, characterStart - wordStart);
            // U8_NEXT has moved i past the white space, so the next word starts here. In "red
            // car" the second space finds wordStart equal to characterStart and adds no word.
            wordStart = i;
        }
    }
    if (length > wordStart)
        words.emplace_back(folded, wordStart, length - wordStart);
    return words;
}

std::string fileTypePattern(std::string_view fileType)
{
    std::string pattern = "%.";
    for (const char c : asciiLowercased(fileType)) {
        // Escaped so they match literally: "MP4" gives "%.mp4" and "a_b" gives "%.a\_b".
        if (c == '\\' || c == '%' || c == '_')
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

} // namespace quorv
