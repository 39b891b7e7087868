#include "QuorvCore/Support/Unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace quorv {
namespace {

struct TextCase {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(Unicode, FoldIgnoresCaseAndDiacritics)
{
    const TextCase cases[] = {
        {"ascii upper", "ECLAIR", "eclair"},
        {"composed accent", "\xC3\x89" "clair", "eclair"},           // É (U+00C9)
        {"decomposed accent", "E\xCC\x81" "clair", "eclair"},         // E + U+0301
        {"german sharp s folds to ss", "Stra\xC3\x9F" "e", "strasse"},
        {"no width folding", "\xEF\xBC\xA1", "\xEF\xBD\x81"},          // fullwidth A -> fullwidth a
        {"invalid utf-8 is empty", std::string("ab\xFF", 3), ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(foldText(c.input), c.expected);
    }
}

TEST(Unicode, CaseFoldKeepsDiacriticsOnTheComposedForm)
{
    struct FoldCase {
        const char* name;
        std::string input;
        bool turkic;
        std::string expected;
    };
    const FoldCase cases[] = {
        {"ascii upper", "BEACH Day", false, "beach day"},
        {"composed accent kept", "CAF\xC3\x89", false, "caf\xC3\xA9"},          // CAFÉ -> café
        {"decomposed accent recomposed", "Cafe\xCC\x81", false, "caf\xC3\xA9"},  // e + U+0301 -> é
        {"full folding of sharp s", "Stra\xC3\x9F" "e", false, "strasse"},
        {"dotted I outside Turkic", "\xC4\xB0", false, "i\xCC\x87"},              // İ -> i + U+0307
        {"Turkic I folds to dotless", "ISTANBUL", true, "\xC4\xB1stanbul"},          // ı
        {"Turkic dotted I folds to i", "\xC4\xB0zmir", true, "izmir"},
        {"invalid utf-8 is empty", std::string("ab\xFF", 3), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(caseFoldedNFC(c.input, c.turkic), c.expected);
    }
}

TEST(Unicode, GraphemesCountAndCutWholeClusters)
{
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // joined emoji
    const std::string eAcute = "e\xCC\x81";
    EXPECT_EQ(graphemeCount("abc"), 3u);
    EXPECT_EQ(graphemeCount("a\r\nb"), 3u);
    EXPECT_EQ(graphemeCount(family + eAcute), 2u);
    EXPECT_EQ(graphemePrefix(family + eAcute + "x", 2), family + eAcute);
    EXPECT_EQ(graphemePrefix("abc", 10), "abc");
    EXPECT_EQ(graphemePrefix("abc", 0), "");
}

TEST(Unicode, TrimRemovesUnicodeWhitespaceAndLineBreaks)
{
    const TextCase cases[] = {
        {"ascii", " \t\n title \r\n", "title"},
        {"no-break and ideographic spaces", "\xC2\xA0\xE3\x80\x80title\xE2\x80\xA8", "title"},
        {"inner space kept", "  a b  ", "a b"},
        {"blank", " \n\t ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trimWhitespaceAndNewlines(c.input), c.expected);
    }
}

TEST(Unicode, ValidatesAndRepairsUTF8)
{
    EXPECT_TRUE(isValidUTF8("caf\xC3\xA9"));
    EXPECT_FALSE(isValidUTF8(std::string("caf\xC3", 4)));
    EXPECT_EQ(makeValidUTF8(std::string("a\xFF" "b", 3)), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(toNFC("e\xCC\x81"), "\xC3\xA9");
}

} // namespace
} // namespace quorv
