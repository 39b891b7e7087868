/*
 * Turns text into token ids with two tables the constructor reads once: symbol to id, and symbol
 * pair to merge rank. tokens() normalises the text, walks it with a case-insensitive regular
 * expression and hands each match to appendPieceIDs(), which merges byte symbols and appends ids
 * to one list for the whole call. The list is cut and framed into the fixed-length array only
 * after the last match. Both methods are const and keep their working state in locals, so calls on
 * one tokenizer do not affect each other.
 */
#include "QuorvCore/Search/CLIPTokenizer.h"

#include "QuorvCore/Search/VisualError.h"
#include "QuorvCore/Support/FileContents.h"
#include "QuorvCore/Support/Unicode.h"

#include <nlohmann/json.hpp>
#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quorv {

namespace {

// Alternatives are tried in order, so the special texts and contractions come before the general
// classes. White space matches none of them and is skipped; digits match singly. "don't 42!" gives
// "don", "'t", "4", "2" and "!".
constexpr char16_t kPattern[] =
    uR"(<\|startoftext\|>|<\|endoftext\|>|'s|'t|'re|'ve|'m|'ll|'d|[\p{L}]+|[\p{N}]|[^\s\p{L}\p{N}]+)";
// Marks the last symbol of a piece, so "cat" starts as "c", "a", "t</w>" and a final "t" differs
// from an inner one.
constexpr std::string_view kWordEnd = "</w>";
constexpr std::string_view kSpecialPrefix = "<|";
// No byte symbol contains this character, as byte 31 is itself moved to code point 287, so a
// joined pair can be read in one way only.
constexpr char kPairSeparator = '\x1f';

std::string utf8Of(char32_t codePoint)
{
    std::string text;
    icu::UnicodeString(static_cast<UChar32>(codePoint)).toUTF8String(text);
    return text;
}

// Every occurrence, left to right; replaced text is not searched again.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    // `from` must not be empty: an empty match would leave `start` in place and the loop would not
    // end.
    for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
        result.append(text.substr(start, at - start));
        result.append(to);
        start = at + from.size();
    }
    result.append(text.substr(start));
    return result;
}

std::string unescapeHTML(std::string text)
{
    // "&amp;" goes first, so "&lt;" uncovered by it is resolved in the same pass. The second pass
    // handles deeper escaping: "&amp;amp;lt;" becomes "&amp;lt;", then "<".
    for (int pass = 0; pass < 2; ++pass) {
        text = replaceAll(text, "&amp;", "&");
        text = replaceAll(text, "&lt;", "<");
        text = replaceAll(text, "&gt;", ">");
        text = replaceAll(text, "&quot;", "\"");
        text = replaceAll(text, "&#39;", "'");
    }
    return text;
}

std::string normalised(std::string_view text)
{
    const std::string composed = toNFC(text);
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(composed);
    // The root locale keeps ids independent of the machine's language settings; Turkish rules, for
    // one, lower "I" to a dotless letter.
    unicode.toLower(icu::Locale::getRoot());
    std::string lowered;
    unicode.toUTF8String(lowered);
    // Unescaping follows lowering because entities are matched in lower case: "&LT;" becomes
    // "&lt;", then "<".
    return unescapeHTML(std::move(lowered));
}

} // namespace

CLIPTokenizer::CLIPTokenizer(const std::filesystem::path& folder)
{
    const nlohmann::json vocabulary = nlohmann::json::parse(readWholeFile(folder / "vocab.json"));
    if (!vocabulary.is_object())
        throw std::runtime_error("vocab.json is not an object of texts to integer ids.");
    for (const auto& [symbol, id] : vocabulary.items()) {
        // The type test must come first, since get() throws the library's own error for a value
        // that is not a number.
        if (!id.is_number_integer() || id.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min()
            || id.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
            throw std::runtime_error("vocab.json gives \"" + symbol + "\" something other than a 32-bit integer id.");
        vocabulary_.emplace(symbol, static_cast<std::int32_t>(id.get<std::int64_t>()));
    }

    const std::string merges = readWholeFile(folder / "merges.txt");
    // Each non-empty line takes the next rank, blank lines take none. A heading line would use up
    // a rank too, but leave the order of the merges unchanged.
    int rank = 0;
    for (std::size_t start = 0; start < merges.size();) {
        std::size_t end = merges.find('\n', start);
        if (end == std::string::npos)
            end = merges.size();
        const std::string line = merges.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        // A copy, because the key is moved into the map while the error message still needs the
        // line.
        std::string key = line;
        std::replace(key.begin(), key.end(), ' ', kPairSeparator);
        if (!ranks_.emplace(std::move(key), rank++).second)
            throw std::runtime_error("merges.txt lists the merge \"" + line + "\" twice.");
    }

    // The byte-level encoder's table: printable bytes stand for themselves, the others are
    // moved, in ascending order, to the code points from 256 up.
    const auto printable = [](int byte) { return (byte >= 33 && byte <= 126) || (byte >= 161 && byte <= 172) || byte >= 174; };
    // Bytes 0 to 32 become 256 to 288, 127 becomes 289, 128 to 160 become 290 to 322, and 173
    // becomes 323. The files' symbols rest on this order.
    char32_t moved = 256;
    for (int byte = 0; byte < 256; ++byte)
        byteSymbols_[static_cast<std::size_t>(byte)] = utf8Of(printable(byte) ? static_cast<char32_t>(byte) : moved++);
}

CLIPTokenizer::Tokens CLIPTokenizer::tokens(std::string_view text) const
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString(kPattern), UREGEX_CASE_INSENSITIVE, status));
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("The tokenizer pattern does not compile: ") + u_errorName(status));

    // The matcher refers to this string without copying it, so it must be a named local that
    // outlives the matcher.
    const icu::UnicodeString subject = icu::UnicodeString::fromUTF8(normalised(text));
    const std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(subject, status));
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("The tokenizer pattern cannot match: ") + u_errorName(status));

    std::vector<std::int32_t> ids;
    while (matcher->find(status) && U_SUCCESS(status)) {
        // Fresh for each match, because toUTF8String() appends.
        std::string piece;
        matcher->group(status).toUTF8String(piece);
        appendPieceIDs(piece, ids);
    }
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("The tokenizer pattern failed: ") + u_errorName(status));

    // With 3 ids the end id lands at index 4 and zeros follow; with 100 ids the first 75 stay and
    // the end id takes index 76. Empty text gives just the start and end ids before the zeros.
    Tokens result;
    result.fill(kPaddingID);
    result[0] = kStartID;
    const std::size_t kept = std::min<std::size_t>(ids.size(), kSequenceLength - 2);
    std::copy_n(ids.begin(), kept, result.begin() + 1);
    result[kept + 1] = kEndID;
    return result;
}

void CLIPTokenizer::appendPieceIDs(const std::string& piece, std::vector<std::int32_t>& ids) const
{
    if (piece.starts_with(kSpecialPrefix)) {
        // Punctuation beginning with "<|" passes the prefix test as well; if the vocabulary lacks
        // it, it is encoded as bytes below.
        if (const auto special = vocabulary_.find(piece); special != vocabulary_.end()) {
            ids.push_back(special->second);
            return;
        }
    }

    std::vector<std::string> word;
    // Unsigned, because bytes of non-ASCII text are negative where char is signed and would index
    // outside the table.
    for (unsigned char byte : piece)
        word.push_back(byteSymbols_[byte]);
    // Needs a non-empty piece, which holds because every alternative of the pattern takes at least
    // one character.
    word.back() += kWordEnd;

    // Each round joins at least one pair, so the loop ends. If "o w</w>" ranks 2 and "l o" ranks
    // 5, "low" first becomes "l", "ow</w>", and the pair "l o" is gone.
    while (word.size() > 1) {
        // the lowest-ranked adjacent pair; the leftmost wins a tie
        const std::string* bestFirst = nullptr;
        const std::string* bestSecond = nullptr;
        int bestRank = std::numeric_limits<int>::max();
        for (std::size_t i = 0; i + 1 < word.size(); ++i) {
            const auto found = ranks_.find(word[i] + kPairSeparator + word[i + 1]);
            if (found != ranks_.end() && found->second < bestRank) {
                bestRank = found->second;
                bestFirst = &word[i];
                bestSecond = &word[i + 1];
            }
        }
        if (!bestFirst)
            break;
        // Copied, since the pointers lead into `word`, whose strings are moved out while the pair
        // is still being compared.
        const std::string first = *bestFirst;
        const std::string second = *bestSecond;
        std::vector<std::string> merged;
        merged.reserve(word.size());
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (i + 1 < word.size() && word[i] == first && word[i + 1] == second) {
                merged.push_back(first + second);
                // Skips the second half of the pair, so it cannot join twice: "a a a" merged on "a
                // a" gives "aa", "a".
                ++i;
            } else {
                merged.push_back(std::move(word[i]));
            }
        }
        word = std::move(merged);
    }

    for (const std::string& symbol : word) {
        const auto found = vocabulary_.find(symbol);
        // This also fails a text whose unknown symbol lies beyond the 75 ids kept, because cutting
        // happens after all pieces are encoded.
        if (found == vocabulary_.end())
            throw VisualError(VisualError::Code::invalidEmbedding);
        ids.push_back(found->second);
    }
}

} // namespace quorv
