/*
 * Checks that the CLIP tokenizer turns text into the reference ids, normalises its input, frames
 * and pads it to a fixed length, merges by rank and refuses bad files. Tests of real phrases share
 * one tokenizer built from the full vocabulary, while those on merging and file errors write small
 * vocab.json and merges.txt files into a temporary folder. Both files are read when a tokenizer is
 * built, so changing them later affects only tokenizers built afterwards.
 */
#include "QuorvCore/Search/CLIPTokenizer.h"

#include "ModelFixtures.h"
#include "QuorvCore/Search/VisualError.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace quorv {
namespace {

using test::sharedPath;
using test::TempDir;

const CLIPTokenizer& sharedTokenizer()
{
    // Built at the first use and then kept, so the large vocabulary is read once for all the tests
    // that use it.
    static const CLIPTokenizer tokenizer(sharedPath("clip"));
    return tokenizer;
}

std::vector<std::int32_t> idsOf(const std::string& text)
{
    const auto tokens = sharedTokenizer().tokens(text);
    return {tokens.begin(), tokens.end()};
}

void writeText(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

TEST(CLIPTokenizer, GivesTheReferenceIdsForEveryGoldenPhrase)
{
    std::ifstream stream(sharedPath("clip/tokens.json"));
    const auto golden = nlohmann::json::parse(stream);
    ASSERT_FALSE(golden.empty());
    for (const auto& [phrase, ids] : golden.items()) {
        SCOPED_TRACE(phrase);
        EXPECT_EQ(idsOf(phrase), ids.get<std::vector<std::int32_t>>());
    }
}

TEST(CLIPTokenizer, NormalisesCaseCompositionAndEntities)
{
    struct Case {
        const char* name;
        std::string text;
        std::string sameAs;
    };
    // Both spellings go through the tokenizer and must agree, so no ids are needed here. The
    // entity row needs two passes: &amp;lt; becomes &lt; and then the plain sign.
    const Case cases[] = {
        {"upper case", "SUNSET Over The SEA", "sunset over the sea"},
        {"decomposed accent", "cafe\xCC\x81", "caf\xC3\xA9"},
        {"entities unescaped twice", "&amp;lt;b&amp;gt; &quot;hi&quot; it&#39;s", "<b> \"hi\" it's"},
        {"whitespace between pieces only separates", "  dog\t\n on   beach ", "dog on beach"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idsOf(c.text), idsOf(c.sameAs));
    }
}

TEST(CLIPTokenizer, FramesEveryTextWithStartEndAndPadding)
{
    for (const std::string text : {"", " \t\n ", "dog", "word word"}) {
        SCOPED_TRACE(text);
        const auto ids = idsOf(text);
        // The 77 places are the start id, up to 75 pieces and the end id. Empty text gives start,
        // end and 75 zeros.
        ASSERT_EQ(ids.size(), 77u);
        EXPECT_EQ(ids.front(), 49406);
        const auto end = std::find(ids.begin(), ids.end(), 49407);
        ASSERT_NE(end, ids.end());
        EXPECT_TRUE(std::all_of(end + 1, ids.end(), [](std::int32_t id) { return id == 0; }));
    }
    EXPECT_EQ(idsOf("")[1], 49407);

    // 100 pieces: the first 75 are kept, the end id takes the last place, no padding
    std::string longText;
    for (int i = 0; i < 100; ++i)
        longText += "dog ";
    const auto ids = idsOf(longText);
    const auto dog = idsOf("dog")[1];
    EXPECT_TRUE(std::all_of(ids.begin() + 1, ids.begin() + 76, [&](std::int32_t id) { return id == dog; }));
    EXPECT_EQ(ids[76], 49407);
}

TEST(CLIPTokenizer, MergesLowestRankFirstAndFailsOnUnknownSymbols)
{
    TempDir folder;
    writeText(folder / "vocab.json", R"({"a": 1, "b": 2, "c</w>": 3, "ab": 4, "bc</w>": 5, "<|endoftext|>": 49407})");
    // the header line counts as rank 0
    writeText(folder / "merges.txt", "#version: 0.2\nb c</w>\n\na b\n");
    const CLIPTokenizer tokenizer(folder.path());
    const auto abc = tokenizer.tokens("abc");
    // The word starts as a, b and c</w>. Joining b with c</w> has the lower rank, so it goes first
    // and leaves a and bc</w>, ids 1 and 5; no rule joins those two. The blank line in the file is
    // no obstacle.
    EXPECT_EQ(std::vector<std::int32_t>(abc.begin(), abc.begin() + 4), (std::vector<std::int32_t>{49406, 1, 5, 49407}));
    // The special token is recognised whole and gets its own id, followed by the usual end id with
    // the same value.
    const auto special = tokenizer.tokens("<|endoftext|>");
    EXPECT_EQ(std::vector<std::int32_t>(special.begin(), special.begin() + 3),
              (std::vector<std::int32_t>{49406, 49407, 49407}));

    // With the two rules swapped, a and b are joined first and c</w> is left over, which gives ids
    // 4 and 3 for the same word.
    writeText(folder / "merges.txt", "#version: 0.2\na b\nb c</w>\n");
    const auto reranked = CLIPTokenizer(folder.path()).tokens("abc");
    EXPECT_EQ(std::vector<std::int32_t>(reranked.begin(), reranked.begin() + 4),
              (std::vector<std::int32_t>{49406, 4, 3, 49407}));

    try {
        // This still uses the tokenizer built from the first files. The letter d has no entry in
        // the vocabulary, and the call must fail and not skip it.
        tokenizer.tokens("abc d");
        FAIL() << "a symbol without an id must fail";
    } catch (const VisualError& error) {
        EXPECT_EQ(error.code(), VisualError::Code::invalidEmbedding);
    }
}

TEST(CLIPTokenizer, RefusesMissingOrMalformedFiles)
{
    struct Case {
        const char* name;
        const char* vocabulary; // nullptr: no file
        const char* merges;
    };
    // 4294967296 is 2 to the power 32, one more than 32 bits can hold. A repeated merge would give
    // one pair two ranks.
    const Case cases[] = {
        {"no vocab.json", nullptr, "a b\n"},
        {"no merges.txt", R"({"a": 1})", nullptr},
        {"vocab.json not JSON", "{\"a\": ", "a b\n"},
        {"vocab.json not an object", "[1, 2]", "a b\n"},
        {"id not an integer", R"({"a": "1"})", "a b\n"},
        {"id beyond 32 bits", R"({"a": 4294967296})", "a b\n"},
        {"repeated merge", R"({"a": 1})", "a b\nb c\na b\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        if (c.vocabulary)
            writeText(folder / "vocab.json", c.vocabulary);
        if (c.merges)
            writeText(folder / "merges.txt", c.merges);
        EXPECT_ANY_THROW(CLIPTokenizer{folder.path()});
    }

    TempDir empty;
    // The exact type matters here: the encoder's tests expect the same exception for a text
    // request without vocab.json.
    EXPECT_THROW(CLIPTokenizer{empty.path()}, std::filesystem::filesystem_error);
}

} // namespace
} // namespace quorv
