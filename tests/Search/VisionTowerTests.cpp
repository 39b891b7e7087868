#include "QuorvCore/Search/VisionTower.h"

#include "ModelFixtures.h"
#include "QuorvCore/Search/ModelError.h"
#include "TestSupport/Fixtures.h"

#include <gtest/gtest.h>

namespace quorv {
namespace {

using test::sharedPath;

TEST(VisionTower, MatchesTheReferenceOutputsOfTheTinyModel)
{
    const VisionTower tower(sharedPath("clip/tiny/ImageEncoder.safetensors"));
    EXPECT_EQ(tower.imageSize(), 224);
    EXPECT_EQ(tower.embeddingWidth(), 512);
    for (const std::string name : {"noise", "ramp"}) {
        SCOPED_TRACE(name);
        const auto pixels = test::readFloats(sharedPath("clip/tiny/image-" + name + ".f32"));
        test::expectNear(tower.embed(pixels), test::tinyReference()["images"][name]["raw"]);
    }
}

TEST(VisionTower, RefusesAnInputOfTheWrongSize)
{
    const VisionTower tower(sharedPath("clip/tiny/ImageEncoder.safetensors"));
    const std::vector<float> tooSmall(3 * 223 * 224, 0.0f);
    try {
        (void)tower.embed(tooSmall);
        FAIL() << "a wrong input size must fail";
    } catch (const ModelError& error) {
        EXPECT_EQ(error.code(), ModelError::Code::invalidInput);
    }
}

} // namespace
} // namespace quorv
