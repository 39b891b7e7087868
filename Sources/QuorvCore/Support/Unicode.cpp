/*
 * Folds, normalizes, validates, counts and trims UTF-8 text with ICU. Most functions convert to
 * UTF-16, work there and convert back, so the int32_t positions in them count UTF-16 units, not
 * bytes. Pure ASCII skips that work in the folds, toNFC and graphemeCount. Nothing is kept between
 * calls; the two folds check validity themselves and return empty text, while the others let the
 * conversion replace bad bytes.
 */
#include "QuorvCore/Support/Unicode.h"

#include "QuorvCore/Support/ASCIIText.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>
#include <unicode/uversion.h>

#include <memory>
#include <stdexcept>

namespace quorv {

namespace {

bool isASCII(std::string_view text)
{
    // The loop variable is unsigned because a plain char may be signed, and bytes from 0x80 up
    // would then compare as negative.
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

icu::UnicodeString fromUTF8(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUTF8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

const icu::Normalizer2& normalizer(bool compose)
{
    // ICU owns these shared instances, so callers get a reference and must not delete it.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance = compose ? icu::Normalizer2::getNFCInstance(status)
                                               : icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status) || instance == nullptr)
        throw std::runtime_error("ICU normalizer unavailable");
    return *instance;
}

// Boundaries of extended grapheme clusters; a fresh iterator per call keeps this thread-safe.
std::unique_ptr<icu::BreakIterator> graphemeIterator(const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it)
        throw std::runtime_error("ICU grapheme iterator unavailable");
    // The iterator refers to the string instead of copying it, so the caller's string must stay
    // alive and unchanged while iterating.
    it->setText(text);
    return it;
}

bool isWhitespaceOrNewline(UChar32 c)
{
    return u_isUWhiteSpace(c) || c == 0x85 || c == 0x2028 || c == 0x2029 || (c >= 0x0A && c <= 0x0D);
}

} // namespace

std::string foldText(std::string_view text)
{
    if (isASCII(text))
        return asciiLowercased(text);
    if (!isValidUTF8(text))
        return {};
    // One status serves both normalizations: ICU calls do nothing once it holds a failure, so the
    // check at the end covers both.
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString decomposed = normalizer(false).normalize(fromUTF8(text), status);
    icu::UnicodeString stripped;
    for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        // "é" has become "e" plus U+0301 here, and only the "e" is kept. Marks of other categories
        // stay.
        if (u_charType(c) != U_NON_SPACING_MARK)
            stripped.append(c);
        // Characters beyond U+FFFF take two UTF-16 units, so the step is 1 or 2.
        i += U16_LENGTH(c);
    }
    // Folding after the marks are gone lets "İ" end as a plain "i": it was split into "I" and a
    // dot, and the dot was dropped.
    stripped.foldCase(U_FOLD_CASE_DEFAULT);
    // Joins again what decomposition split but stripping kept, such as Hangul syllables.
    icu::UnicodeString composed = normalizer(true).normalize(stripped, status);
    if (U_FAILURE(status))
        throw std::runtime_error("ICU normalization failed");
    return toUTF8(composed);
}

std::string caseFoldedNFC(std::string_view text, bool turkic)
{
    // Turkic folding turns "I" into "ı", which is not ASCII, so "TITLE" must take the long way
    // while "title" need not.
    if (isASCII(text) && (!turkic || text.find('I') == std::string_view::npos))
        return asciiLowercased(text);
    if (!isValidUTF8(text))
        return {};
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString folded = normalizer(true).normalize(fromUTF8(text), status);
    folded.foldCase(turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
    // Folding can leave decomposed text: "ǰ" folds to "j" plus U+030C, which this joins again.
    icu::UnicodeString composed = normalizer(true).normalize(folded, status);
    if (U_FAILURE(status))
        return {};
    return toUTF8(composed);
}

std::string foldVersion()
{
    UVersionInfo icu;
    UVersionInfo unicode;
    // Asks the library loaded at run time, not the headers, so replacing the library changes the
    // text.
    u_getVersion(icu);
    u_getUnicodeVersion(unicode);
    char icuText[U_MAX_VERSION_STRING_LENGTH];
    char unicodeText[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(icu, icuText);
    u_versionToString(unicode, unicodeText);
    return std::string("icu ") + icuText + " unicode " + unicodeText;
}

std::string toNFC(std::string_view text)
{
    if (isASCII(text))
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString composed = normalizer(true).normalize(fromUTF8(text), status);
    if (U_FAILURE(status))
        throw std::runtime_error("ICU normalization failed");
    return toUTF8(composed);
}

bool isValidUTF8(std::string_view bytes)
{
    int32_t i = 0;
    const auto length = static_cast<int32_t>(bytes.size());
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    while (i < length) {
        UChar32 c;
        // Advances i past one sequence and sets c negative when that sequence is ill-formed.
        U8_NEXT(s, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

std::string makeValidUTF8(std::string_view bytes)
{
    if (isValidUTF8(bytes))
        return std::string(bytes);
    return toUTF8(fromUTF8(bytes));
}

std::size_t graphemeCount(std::string_view text)
{
    if (isASCII(text)) {
        // CR LF is the one ASCII pair that forms a single cluster.
        std::size_t count = text.size();
        // "a", CR, LF, "b" is 4 bytes with one such pair, so the count is 3.
        for (std::size_t i = 1; i < text.size(); ++i)
            if (text[i - 1] == '\r' && text[i] == '\n')
                --count;
        return count;
    }
    const icu::UnicodeString unicode = fromUTF8(text);
    auto it = graphemeIterator(unicode);
    std::size_t count = 0;
    // The iterator starts at 0 and each next() gives the end of a cluster, so the boundaries
    // returned equal the clusters.
    for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next())
        ++count;
    return count;
}

std::string graphemePrefix(std::string_view text, std::size_t limit)
{
    const icu::UnicodeString unicode = fromUTF8(text);
    auto it = graphemeIterator(unicode);
    // Stays 0 when the limit is 0, which gives empty text.
    int32_t end = 0;
    for (std::size_t n = 0; n < limit; ++n) {
        const int32_t next = it->next();
        // Fewer clusters than the limit: the whole text is the prefix.
        if (next == icu::BreakIterator::DONE)
            return toUTF8(unicode);
        end = next;
    }
    return toUTF8(icu::UnicodeString(unicode, 0, end));
}

std::string trimWhitespaceAndNewlines(std::string_view text)
{
    const icu::UnicodeString unicode = fromUTF8(text);
    int32_t start = 0;
    int32_t end = unicode.length();
    // Moves by code points so a surrogate pair is not split. Text that is all white space ends
    // with start equal to end and gives empty text.
    while (start < end && isWhitespaceOrNewline(unicode.char32At(start)))
        start = unicode.moveIndex32(start, 1);
    while (end > start) {
        // The end is exclusive, so the character to test is the one before it.
        const int32_t previous = unicode.moveIndex32(end, -1);
        if (!isWhitespaceOrNewline(unicode.char32At(previous)))
            break;
        end = previous;
    }
    return toUTF8(icu::UnicodeString(unicode, start, end - start));
}

} // namespace quorv
