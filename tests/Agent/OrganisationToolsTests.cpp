// The organisation tools over a seeded catalogue: listing collections and shotlists, reading
// one shotlist, and saving agent proposals under idempotency keys.
#include "AgentLibraryFixture.h"

#include "QuorvCore/Agent/MCPError.h"
#include "QuorvCore/Agent/OrganisationTools.h"

#include <gtest/gtest.h>

namespace quorv::test {
namespace {

// Seeds two clips, A with length 10 and B with length 6, and one still for each. The tests compare
// what the tools reply with the state of the catalogue_ behind them.
class OrganisationToolsTest : public AgentLibraryTest {
protected:
    void SetUp() override
    {
        AgentLibraryTest::SetUp();
        addClip("A", 10);
        addStill("A", 0, 1);
        addClip("B", 6);
        addStill("B", 0, 2);
    }

    // The seeded clips are at revision 1, so a shot is current unless a test passes another
    // number.
    static nlohmann::json shot(const std::string& clipID, double start, double duration, std::int64_t revision = 1)
    {
        return {{"clip_id", clipID}, {"revision", revision}, {"start", start}, {"duration", duration}};
    }

    nlohmann::json create(const std::string& title, const nlohmann::json& shots, const std::string& key)
    {
        return call("create_shotlist", {{"title", title}, {"shots", shots}, {"idempotency_key", key}});
    }
};

TEST_F(OrganisationToolsTest, ListsCollectionsAndShotlistsUnderItems)
{
    // An empty list is still an object with an items array, not a bare array or null.
    EXPECT_EQ(call("list_collections")["structuredContent"], (nlohmann::json{{"items", nlohmann::json::array()}}));
    const std::string collection = catalogue_->createCollection("Birds");
    catalogue_->setMembership("A", collection, true);
    const std::string shotlist = catalogue_->createShotlist("Edit", collection);

    const nlohmann::json collections = call("list_collections")["structuredContent"]["items"];
    ASSERT_EQ(collections.size(), 1u);
    EXPECT_EQ(collections[0]["id"], collection);
    EXPECT_EQ(collections[0]["clipCount"], 1);
    const nlohmann::json shotlists = call("list_shotlists")["structuredContent"]["items"];
    ASSERT_EQ(shotlists.size(), 1u);
    EXPECT_EQ(shotlists[0]["id"], shotlist);
    EXPECT_EQ(shotlists[0]["collectionID"], collection);
}

TEST_F(OrganisationToolsTest, GetShotlistReturnsItsShotsInOrder)
{
    const std::string id = catalogue_->createShotlist("Edit", std::nullopt);
    catalogue_->addShot(id, "A", 1, 2, std::nullopt, std::nullopt, "Opener", std::nullopt);
    catalogue_->addShot(id, std::nullopt, 0, 0, std::nullopt, std::nullopt, "", std::nullopt);

    const nlohmann::json result = call("get_shotlist", {{"shotlist_id", id}})["structuredContent"];
    EXPECT_EQ(result["shotlist"]["title"], "Edit");
    ASSERT_EQ(result["shots"].size(), 2u);
    EXPECT_EQ(result["shots"][0]["clipID"], "A");
    EXPECT_EQ(result["shots"][0]["role"], "Opener");
    // A shot saved without a clip leaves clipID out of the reply; it isn't sent as null.
    EXPECT_FALSE(result["shots"][1].contains("clipID"));

    // outcome gives ok for a success and otherwise the code, a colon and the message.
    EXPECT_EQ(outcome(call("get_shotlist", {{"shotlist_id", "NOPE"}})),
              "invalid_request: Invalid params: Unknown shotlist_id");
}

TEST_F(OrganisationToolsTest, CreateShotlistSavesOncePerKeyAndProposal)
{
    const nlohmann::json shots = {shot("A", 1, 2), shot("B", 0, 3)};
    const nlohmann::json first = create("Morning", shots, "key-1");
    ASSERT_EQ(outcome(first), "ok");
    const std::string id = first["structuredContent"]["shotlist_id"];
    EXPECT_EQ(first["structuredContent"]["open_url"], "quorvane://shotlist/" + id);
    // Taken after the first save, so the comparison below shows that the repeat left the catalogue
    // as it was.
    const std::int64_t generation = catalogue_->generation();

    EXPECT_EQ(create("Morning", shots, "key-1")["structuredContent"]["shotlist_id"], id);
    EXPECT_EQ(catalogue_->shotlists().size(), 1u);
    EXPECT_EQ(catalogue_->generation(), generation);
    EXPECT_EQ(catalogue_->shots(id).size(), 2u);

    // The key is reused with one shot in place of two, so the call is refused and not answered
    // from the first save. json::array makes the one-element list explicit, since a braced single
    // value may be taken as a copy of that value.
    const auto conflict = outcome(create("Morning", nlohmann::json::array({shot("A", 1, 2)}), "key-1"));
    EXPECT_TRUE(conflict.starts_with("idempotency_conflict: ")) << conflict;
    // The clip is at revision 1, so a shot proposed against revision 7 counts as made from a
    // changed source.
    EXPECT_TRUE(outcome(create("Other", nlohmann::json::array({shot("A", 1, 2, 7)}), "key-2")).starts_with("source_changed: "));
    // Starting at 9 for 2 would end at 11, past the 10 of clip A.
    EXPECT_TRUE(outcome(create("Other", nlohmann::json::array({shot("A", 9, 2)}), "key-3")).starts_with("invalid_request: "));
    EXPECT_EQ(catalogue_->shotlists().size(), 1u);
}

TEST_F(OrganisationToolsTest, AProposedShotMustCarryEveryPartOfItsKind)
{
    // In turn: a string where an object belongs, a revision that is floating-point though whole, a
    // start given as text, and a missing duration.
    const nlohmann::json broken[] = {
        nlohmann::json::array({"A"}),
        nlohmann::json::array({{{"clip_id", "A"}, {"revision", 1.0}, {"start", 0}, {"duration", 1}}}),
        nlohmann::json::array({{{"clip_id", "A"}, {"revision", 1}, {"start", "0"}, {"duration", 1}}}),
        nlohmann::json::array({{{"clip_id", "A"}, {"revision", 1}, {"start", 0}}}),
    };
    for (const nlohmann::json& shots : broken) {
        SCOPED_TRACE(shots.dump());
        try {
            // Called directly, so the MCPError itself is seen before a tool call turns it into an
            // error result. ADD_FAILURE records the failure and goes on, so the remaining
            // proposals are still tried.
            QuorvMCP::createShotlist(*catalogue_, {{"title", "T"}, {"shots", shots}, {"idempotency_key", "k"}});
            ADD_FAILURE() << "accepted";
        } catch (const MCPError& error) {
            EXPECT_STREQ(error.what(), "Invalid params: Invalid shot");
        }
    }
    EXPECT_TRUE(catalogue_->shotlists().empty());
}

} // namespace
} // namespace quorv::test
