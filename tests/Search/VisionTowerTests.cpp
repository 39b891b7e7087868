/*
 * Runs an image model on stored pixel data and compares its embeddings with reference outputs, one
 * image at a time and then in batches. The same references serve both ways, so a batch has to give
 * each image the result it gets alone. The last test checks that a wrong pixel count is refused on
 * either path.
 */
#include "QuorvCore/Search/VisionTower.h"

#include "ModelFixtures.h"
#include "QuorvCore/Search/ModelError.h"
#include "TestSupport/Fixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <span>
#include <string>
#include <vector>

namespace quorv {
namespace {

using test::sharedPath;

TEST(VisionTower, MatchesTheReferenceOutputsOfTheTinyModel)
{
    const VisionTower tower(sharedPath("clip/tiny/ImageEncoder.safetensors"));
    EXPECT_EQ(tower.imageSize(), 224);
    EXPECT_EQ(tower.embeddingWidth(), 512);
    // Declaring the element as std::string turns the literals into strings, which the path
    // concatenation below needs.
    for (const std::string name : {"noise", "ramp"}) {
        SCOPED_TRACE(name);
        const auto pixels = test::readFloats(sharedPath("clip/tiny/image-" + name + ".f32"));
        test::expectNear(tower.embed(pixels), test::tinyReference()["images"][name]["raw"]);
    }
}

// Batches of one, two and three images, a repeated image among them: each image's rows must
// stay its own through the shared products and per-image attention.
TEST(VisionTower, EveryImageOfABatchMatchesItsReferenceOutput)
{
    const VisionTower tower(sharedPath("clip/tiny/ImageEncoder.safetensors"));
    std::map<std::string, std::vector<float>> pixels;
    for (const std::string name : {"noise", "ramp"})
        pixels[name] = test::readFloats(sharedPath("clip/tiny/image-" + name + ".f32"));
    // In the last batch "ramp" sits between two copies of "noise", so results shifted by one place
    // would meet the wrong reference.
    const std::vector<std::vector<std::string>> batches = {{"ramp"}, {"ramp", "noise"}, {"noise", "ramp", "noise"}};
    for (const auto& names : batches) {
        // The spans only view the vectors held in the map, which must stay unchanged until embed
        // returns.
        std::vector<std::span<const float>> batch;
        for (const std::string& name : names)
            batch.emplace_back(pixels.at(name));
        const auto embeddings = tower.embed(batch);
        // Fatal, because the loop below indexes the embeddings by the position of the name.
        ASSERT_EQ(embeddings.size(), names.size());
        for (std::size_t index = 0; index < names.size(); ++index) {
            SCOPED_TRACE(testing::Message() << names.size() << " images, " << index << ": " << names[index]);
            test::expectNear(embeddings[index], test::tinyReference()["images"][names[index]]["raw"]);
        }
    }
    // The spelled-out type selects the batch overload. An empty batch is valid input and gives an
    // empty result, not an error.
    EXPECT_TRUE(tower.embed(std::span<const std::span<const float>>()).empty());
}

TEST(VisionTower, RefusesAnInputOfTheWrongSize)
{
    const VisionTower tower(sharedPath("clip/tiny/ImageEncoder.safetensors"));
    // One row short in each of three channels: 149,856 values instead of 150,528.
    const std::vector<float> tooSmall(3 * 223 * 224, 0.0f);
    const std::vector<float> fits(3 * 224 * 224, 0.0f);
    // The valid image comes first, so checking just the first entry of a batch would not be enough
    // to pass.
    const std::vector<std::span<const float>> batch = {fits, tooSmall};
    for (const bool alone : {true, false}) {
        SCOPED_TRACE(alone ? "alone" : "in a batch");
        try {
            if (alone)
                (void)tower.embed(tooSmall);
            else
                (void)tower.embed(batch);
            FAIL() << "a wrong input size must fail";
        } catch (const ModelError& error) {
            EXPECT_EQ(error.code(), ModelError::Code::invalidInput);
        }
    }
}

} // namespace
} // namespace quorv
