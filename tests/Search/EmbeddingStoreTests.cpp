// The embedding store and the visual ranking over a real catalogue file: vector checks,
// stale writes, the stored blob's byte order, which embeddings count, best still per clip,
// tie order, paging, filters and cancellation.
#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/Database/Connection.h"
#include "QuorvCore/Catalogue/Database/RecordRows.h"
#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/CodingError.h"
#include "Catalogue/CatalogueFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace quorv {
namespace {

const std::string kModel = "openai-clip-vit-b32-fp16-v1";

// A vector with the given leading values and zeros after them; against the query e0 its
// score is exactly its first value.
std::vector<float> vectorOf(std::vector<float> leading)
{
    // Fills up to the 512 values the store demands. A longer list would be cut to that size, which
    // is why the test of wrong sizes builds its vectors directly.
    leading.resize(512, 0.0f);
    return leading;
}

// The first unit vector: its product with a stored vector leaves just that vector's first value,
// so tests can choose scores directly.
const std::vector<float> kQuery = vectorOf({1.0f});

// Each test gets a new catalogue with four clips and no stills. The catalogue is what is tested,
// while the pool is a second way into the same storage, used to seed rows, to change them behind
// the catalogue's back and to read what was stored.
class EmbeddingStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Opened before the seeding, which writes to the catalogue's tables through the pool.
        catalogue_.emplace(folder_.storage());
        pool_ = folder_.pool();
        pool_->write([](Connection& db) {
            test::seedRoot(db, "R1");
            for (const char* id : {"C1", "C2", "C3", "C4"})
                test::seedClip(db, {id, "R1", std::string(id) + ".mov"});
        });
    }

    // Adds still `ordinal` of a clip and returns it.
    PreviewFrame addFrame(const std::string& clipID, int ordinal)
    {
        // Ids follow the pattern C1-F0, which the expected rankings and the SQL below spell out.
        // Multiplying by 1.0 turns the ordinal into a double, as brace initialisation does not
        // accept an int variable for one.
        const PreviewFrame frame{clipID + "-F" + std::to_string(ordinal), clipID, ordinal, 1.0 * ordinal,
                                 1.0 * ordinal, "previews/" + clipID + "/" + std::to_string(ordinal) + ".jpg"};
        pool_->write([&](Connection& db) { insertPreviewFrame(db, frame); });
        return frame;
    }

    // Reads the clip afresh, so it carries the revision stored at the time of the call.
    Clip clip(const std::string& id) const { return catalogue_->requireClip(id); }

    std::int64_t rowCount() const
    {
        std::int64_t count = 0;
        pool_->read([&](Connection& db) { count = *db.queryValue<std::int64_t>("SELECT COUNT(*) FROM embeddings"); });
        return count;
    }

    // Reduces each hit to its still's id and its score. Both are dereferenced without a check, as
    // a visual hit is expected to have them.
    std::vector<std::pair<std::string, float>> ranking(const SearchFilters& filters = {}, std::int64_t limit = 100,
                                                       std::int64_t offset = 0) const
    {
        std::vector<std::pair<std::string, float>> found;
        for (const SearchHit& hit : catalogue_->visualSearch(kQuery, kModel, filters, limit, offset))
            found.emplace_back(hit.frame->id, *hit.score);
        return found;
    }

    // Declared first and so destroyed last, after the pool and the catalogue that work in this
    // folder.
    test::CatalogueFolder folder_;
    std::optional<Catalogue> catalogue_;
    std::unique_ptr<ConnectionPool> pool_;
};

TEST_F(EmbeddingStore, RefusesVectorsThatAreNot512FiniteValues)
{
    const PreviewFrame frame = addFrame("C1", 0);
    // Covers one value too few, one too many, none at all, and the right size with a NaN or an
    // infinity. The NaN stands behind a valid value, so looking at the first value alone would not
    // find it.
    const std::vector<std::vector<float>> invalid = {
        std::vector<float>(511, 0.1f),
        std::vector<float>(513, 0.1f),
        {},
        vectorOf({0.5f, std::numeric_limits<float>::quiet_NaN()}),
        vectorOf({std::numeric_limits<float>::infinity()}),
    };
    // Read after the still was added, so any later difference could only come from a refused
    // vector.
    const std::int64_t generation = catalogue_->generation();
    for (const auto& vector : invalid) {
        SCOPED_TRACE(vector.size());
        try {
            catalogue_->saveEmbedding(vector, frame, clip("C1"), kModel);
            ADD_FAILURE() << "stored";
        } catch (const CodingError& error) {
            EXPECT_EQ(error.code(), CodingError::Code::invalidValue);
        }
        // The same rule holds for the query of a search, even though nothing has been stored yet.
        try {
            catalogue_->visualSearch(vector, kModel, {}, 10, 0);
            ADD_FAILURE() << "ranked";
        } catch (const CodingError& error) {
            EXPECT_EQ(error.code(), CodingError::Code::invalidValue);
        }
    }
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(catalogue_->generation(), generation);
}

TEST_F(EmbeddingStore, StoresLittleEndianAndReplacesOnSecondWrite)
{
    const PreviewFrame frame = addFrame("C1", 0);
    const std::int64_t before = catalogue_->generation();
    ASSERT_TRUE(catalogue_->saveEmbedding(vectorOf({0.25f}), frame, clip("C1"), kModel));
    ASSERT_TRUE(catalogue_->saveEmbedding(vectorOf({1.0f, -2.0f}), frame, clip("C1"), kModel));
    // Both writes count as changes, but the second replaces the row of the same still and model,
    // so one row remains.
    EXPECT_EQ(catalogue_->generation(), before + 2);
    EXPECT_EQ(rowCount(), 1);

    Blob blob;
    pool_->read([&](Connection& db) { blob = *db.queryValue<Blob>("SELECT vector FROM embeddings"); });
    // 512 floats of 4 bytes each.
    ASSERT_EQ(blob.size(), 2048u);
    // 1.0f is 0x3F800000 and -2.0f is 0xC0000000, least significant byte first.
    EXPECT_EQ(Blob(blob.begin(), blob.begin() + 12), (Blob{0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0, 0}));

    EXPECT_TRUE(catalogue_->hasEmbedding(frame, clip("C1"), kModel));
    EXPECT_FALSE(catalogue_->hasEmbedding(frame, clip("C1"), "other-model"));
    // Only the second vector is left. Its -2.0 meets a zero in the query and adds nothing, so the
    // score is 1.0.
    EXPECT_EQ(ranking(), (std::vector<std::pair<std::string, float>>{{"C1-F0", 1.0f}}));
}

TEST_F(EmbeddingStore, StaleWritesReturnFalseAndChangeNothing)
{
    const PreviewFrame frame = addFrame("C1", 0);
    const PreviewFrame otherClipsFrame = addFrame("C2", 0);
    // Held at revision 1 for the whole test, like a clip read before a long computation. The
    // writes below are judged by the stored row and not by this copy.
    const Clip held = clip("C1");
    const PreviewFrame deletedFrame = addFrame("C1", 1);
    // The row goes while the object in memory stays, as when a still is deleted before its vector
    // is ready.
    pool_->write([](Connection& db) { db.execute("DELETE FROM frames WHERE id='C1-F1'"); });
    const std::int64_t generation = catalogue_->generation();

    // The still is valid but belongs to C2, while the clip is C1.
    EXPECT_FALSE(catalogue_->saveEmbedding(kQuery, otherClipsFrame, held, kModel));
    EXPECT_FALSE(catalogue_->saveEmbedding(kQuery, deletedFrame, held, kModel));
    pool_->write([](Connection& db) { db.execute("UPDATE assets SET revision=2 WHERE id='C1'"); });
    EXPECT_FALSE(catalogue_->saveEmbedding(kQuery, frame, held, kModel));
    // Puts the revision back to 1, so that the removed mark alone must cause the refusal.
    pool_->write([](Connection& db) { db.execute("UPDATE assets SET revision=1, removed=1 WHERE id='C1'"); });
    EXPECT_FALSE(catalogue_->saveEmbedding(kQuery, frame, held, kModel));

    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(catalogue_->generation(), generation);
}

TEST_F(EmbeddingStore, OnlyCurrentEmbeddingsOfTheModelCount)
{
    const PreviewFrame c1 = addFrame("C1", 0);
    const PreviewFrame c2 = addFrame("C2", 0);
    const PreviewFrame c3 = addFrame("C3", 0);
    const PreviewFrame c4 = addFrame("C4", 0);
    for (const PreviewFrame* frame : {&c1, &c2, &c3, &c4})
        ASSERT_TRUE(catalogue_->saveEmbedding(vectorOf({0.5f}), *frame, clip(frame->assetID), kModel));
    // C1 now has a vector for each of two models, and each count must see only its own.
    ASSERT_TRUE(catalogue_->saveEmbedding(vectorOf({0.5f}), c1, clip("C1"), "other-model"));
    pool_->write([](Connection& db) {
        db.execute("UPDATE assets SET revision=2 WHERE id='C2'");
        db.execute("UPDATE assets SET removed=1 WHERE id='C3'");
        // Half the 2048 bytes of a valid vector.
        db.execute("UPDATE embeddings SET vector=zeroblob(1024) WHERE frameID='C4-F0'");
    });

    // C1 and the wrong-sized C4; the stale C2 and removed C3 are not counted.
    EXPECT_EQ(catalogue_->embeddingCount(kModel), 2);
    EXPECT_EQ(catalogue_->embeddingCount("other-model"), 1);
    EXPECT_EQ(catalogue_->embeddingCount("unknown"), 0);
    // Counts go by the row and not by the blob's size, so C4 is included here although the ranking
    // below leaves it out.
    EXPECT_EQ(catalogue_->visualClipCount({}, kModel), 2);
    SearchFilters nowhere;
    // Every seeded file ends in .mov, so it is the folder that rules them all out.
    nowhere.fileType = "mov";
    nowhere.directory = "nowhere";
    EXPECT_EQ(catalogue_->visualClipCount(nowhere, kModel), 0);
    // The wrong-sized blob is skipped, never an error.
    EXPECT_EQ(ranking(), (std::vector<std::pair<std::string, float>>{{"C1-F0", 0.5f}}));
}

TEST_F(EmbeddingStore, RanksEachClipByItsBestStillWithIdTiesAndPages)
{
    // C3: three stills, the middle one best. C1 and C2 tie; C4 scores lowest, negative.
    const std::vector<std::pair<std::string, std::vector<float>>> stills = {
        {"C3", {0.25f, 0.75f, 0.5f}},
        {"C2", {0.5f}},
        {"C1", {0.5f}},
        {"C4", {-0.5f}},
    };
    // C2 is stored before C1, so the order of equal scores cannot come from the order of
    // insertion. The second value, 0.5, meets a zero in the query and does not change a score.
    for (const auto& [clipID, scores] : stills)
        for (std::size_t i = 0; i < scores.size(); ++i)
            ASSERT_TRUE(catalogue_->saveEmbedding(vectorOf({scores[i], 0.5f}), addFrame(clipID, static_cast<int>(i)),
                                                  clip(clipID), kModel));

    using Ranking = std::vector<std::pair<std::string, float>>;
    EXPECT_EQ(ranking(), (Ranking{{"C3-F1", 0.75f}, {"C1-F0", 0.5f}, {"C2-F0", 0.5f}, {"C4-F0", -0.5f}}));
    // A limit of 0 is raised to 1, and in the next line an offset of -4 is raised to 0.
    EXPECT_EQ(ranking({}, 0, 0), (Ranking{{"C3-F1", 0.75f}}));
    EXPECT_EQ(ranking({}, 2, -4), (Ranking{{"C3-F1", 0.75f}, {"C1-F0", 0.5f}}));
    // Offsets count clips and not stills: C3 has three stills but takes one place, so offset 2
    // starts at C2.
    EXPECT_EQ(ranking({}, 2, 2), (Ranking{{"C2-F0", 0.5f}, {"C4-F0", -0.5f}}));
    EXPECT_TRUE(ranking({}, 10, 4).empty());

    const std::vector<SearchHit> hits = catalogue_->visualSearch(kQuery, kModel, {}, 1, 0);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].clip.id, "C3");
    // Ordinal 1 is the still scoring 0.75, so the hit carries the still that won and not the
    // clip's first.
    EXPECT_EQ(hits[0].frame->ordinal, 1);
    EXPECT_EQ(hits[0].frame->path, "previews/C3/1.jpg");

    SearchFilters someClips;
    someClips.rootID = "R1";
    someClips.status = "ready";
    // With C3 and C1 failed, the status filter leaves C2 and C4. It works on the clips, so their
    // stored vectors are untouched.
    pool_->write([](Connection& db) { db.execute("UPDATE jobs SET state='failed' WHERE assetID IN ('C3','C1')"); });
    EXPECT_EQ(ranking(someClips), (Ranking{{"C2-F0", 0.5f}, {"C4-F0", -0.5f}}));
    someClips.rootID = "elsewhere";
    EXPECT_TRUE(ranking(someClips).empty());
}

TEST_F(EmbeddingStore, CandidatesWithoutEmbeddingsGiveNoHits)
{
    // A still without a vector makes no candidate, and the result is an empty list and not an
    // error.
    addFrame("C1", 0);
    EXPECT_TRUE(ranking().empty());
    EXPECT_EQ(catalogue_->visualClipCount({}, kModel), 0);
}

TEST_F(EmbeddingStore, RankingStopsWhenCancelled)
{
    ASSERT_TRUE(catalogue_->saveEmbedding(kQuery, addFrame("C1", 0), clip("C1"), kModel));
    std::stop_source stop;
    // Requested before the search starts, so even a ranking over a single vector has to notice it.
    stop.request_stop();
    EXPECT_THROW(catalogue_->visualSearch(kQuery, kModel, {}, 10, 0, stop.get_token()), Cancelled);
}

} // namespace
} // namespace quorv
