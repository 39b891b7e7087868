// library_stats over a seeded catalogue, and statistics that stay answerable while a clip is
// removed between the snapshot and the stills read.
#include "AgentLibraryFixture.h"

#include "QuorvCore/Agent/LibraryStatistics.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"

#include <gtest/gtest.h>

namespace quorv::test {
namespace {

// Seeds three clips: A with two stills, B with one, and OFFCLIP with none on the root "OFF". The
// totals expected below follow from these numbers.
class LibraryStatisticsTest : public AgentLibraryTest {
protected:
    void SetUp() override
    {
        AgentLibraryTest::SetUp();
        addClip("A", 10);
        addStill("A", 0, 1);
        addStill("A", 1, 2);
        addClip("B", 5);
        addStill("B", 0, 1);
        addClip("OFFCLIP", 5, 1, "OFF");
    }
};

TEST_F(LibraryStatisticsTest, CountsRootsClipsAndStills)
{
    // Arguments given as an empty object and as JSON null must lead to the same statistics.
    for (const nlohmann::json& arguments : {nlohmann::json::object(), nlohmann::json()}) {
        const nlohmann::json response =
            rpcResponse(handlers_, "tools/call", {{"name", "library_stats"}, {"arguments", arguments}});
        const nlohmann::json stats = response["result"]["structuredContent"];
        ASSERT_EQ(stats["roots"].size(), 2u) << response.dump();
        // The roots are checked by position, so the test also fixes their order: "OFF" before "R".
        EXPECT_EQ(stats["roots"][0]["id"], "OFF");
        EXPECT_EQ(stats["roots"][0]["available"], false);
        EXPECT_EQ(stats["roots"][0]["recovery"],
                  "Reconnect in the file manager or use Locate source in Quorvane, then refresh.");
        EXPECT_EQ(stats["roots"][1]["id"], "R");
        EXPECT_FALSE(stats["roots"][1].contains("recovery"));
        EXPECT_FALSE(stats["roots"][1].contains("lastSuccessfulRefresh"));
        EXPECT_EQ(stats["clips"], 3);
        EXPECT_EQ(stats["inventory"], 3);
        // 2 ready and 1 unavailable account for the 3 clips, and the 3 overview stills are A's 2
        // plus B's 1.
        EXPECT_EQ(stats["ready"], 2);
        EXPECT_EQ(stats["unavailable"], 1);
        EXPECT_EQ(stats["overviewFrames"], 3);
        EXPECT_EQ(stats["visualFrames"], 0);
        EXPECT_EQ(stats["visualModel"], "openai-clip-vit-b32-fp16-v1");
        EXPECT_EQ(stats["modelAvailable"], false);
        // Compared with the catalogue's own value, because seeding may move the generation by any
        // amount.
        EXPECT_EQ(stats["generation"], catalogue_->generation());
        EXPECT_EQ(stats["preparation"]["failed"], 0);
    }
}

TEST_F(LibraryStatisticsTest, AClipRemovedAfterTheSnapshotOnlyLeavesItsStillsOut)
{
    // The snapshot has to be taken before the removal; this order recreates the gap in which a
    // clip disappears.
    const LibrarySnapshot snapshot = catalogue_->snapshot();
    removeClip("A");
    // What the plain read of the removed clip's stills does.
    EXPECT_THROW(catalogue_->frames("A"), ContentAccessError);

    // The clip count comes from the snapshot and is still 3, while the stills are read now: A's 2
    // are gone and B's 1 remains. The missing clip must not make the call throw.
    const Stats stats = QuorvMCP::stats(*catalogue_, snapshot, false);
    EXPECT_EQ(stats.clips, 3);
    EXPECT_EQ(stats.overviewFrames, 1);
    EXPECT_EQ(stats.generation, snapshot.generation);

    // Without a snapshot argument the statistics reflect the present state, so A moves from the
    // clips to the removed count.
    const Stats after = QuorvMCP::stats(*catalogue_, false);
    EXPECT_EQ(after.clips, 2);
    EXPECT_EQ(after.removed, 1);
    EXPECT_EQ(after.overviewFrames, 1);
}

} // namespace
} // namespace quorv::test
