/*
 * Checks a text model's embeddings against stored reference outputs, then its pooling rule and its
 * input checks. One tower, loaded on first use, serves all the tests. Hand-written id lists are
 * padded to 77 entries before they are embedded.
 */
#include "QuorvCore/Search/TextTower.h"

#include "ModelFixtures.h"
#include "QuorvCore/Search/ModelError.h"
#include "TestSupport/Fixtures.h"

#include <gtest/gtest.h>

namespace quorv {
namespace {

using test::sharedPath;

const TextTower& tinyTextTower()
{
    // A function-local static is built on the first call only, so the model file is read once
    // however many tests run.
    static const TextTower tower(sharedPath("clip/tiny/TextEncoder.safetensors"));
    return tower;
}

std::vector<std::int32_t> paddedIDs(std::vector<std::int32_t> ids)
{
    // Pads with zeros, and would also cut a longer list down to 77, so the over-long case below
    // builds its vector directly.
    ids.resize(77, 0);
    return ids;
}

TEST(TextTower, MatchesTheReferenceOutputsOfTheTinyModel)
{
    const auto& texts = test::tinyReference()["texts"];
    // Guards the loop below, which would pass without checking anything if the reference held no
    // texts.
    ASSERT_EQ(texts.size(), 4u);
    for (const auto& [text, expected] : texts.items()) {
        SCOPED_TRACE(text);
        const auto ids = expected["ids"].get<std::vector<std::int32_t>>();
        test::expectNear(tinyTextTower().embed(ids), expected["raw"]);
    }
}

TEST(TextTower, PoolsAtTheFirstPositionOfTheHighestID)
{
    // The lists differ only at index 2, 49407 against 0. Equal results mean that pooling took
    // index 1, the first 49407, and that nothing after it had an effect.
    const auto endTwice = tinyTextTower().embed(paddedIDs({49406, 49407, 49407}));
    const auto endOnce = tinyTextTower().embed(paddedIDs({49406, 49407}));
    EXPECT_EQ(endTwice, endOnce);
    // a later, higher id moves the pooled position
    EXPECT_NE(tinyTextTower().embed(paddedIDs({49406, 320, 49407})), tinyTextTower().embed(paddedIDs({49406, 320, 1929, 49407})));
}

TEST(TextTower, RefusesIDsOutsideTheModel)
{
    struct Case {
        const char* name;
        std::vector<std::int32_t> ids;
    };
    // Each case breaks one rule: the other tests embed 49407, so 49408 is the first id past the
    // end, and the 78 ones are valid ids in a list one too long.
    const Case cases[] = {
        {"id past the vocabulary", paddedIDs({49406, 49408, 49407})},
        {"negative id before the end", paddedIDs({49406, -1, 49407})},
        {"more ids than the context", std::vector<std::int32_t>(78, 1)},
        {"no ids", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)tinyTextTower().embed(c.ids);
            // Non-fatal, so the remaining cases still run.
            ADD_FAILURE() << "must fail";
        } catch (const ModelError& error) {
            EXPECT_EQ(error.code(), ModelError::Code::invalidInput);
        }
    }
}

} // namespace
} // namespace quorv
