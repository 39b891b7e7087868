// The embedding file: what is written is read back through the map, a damaged file is never
// used, and the catalogue's embedding version moves with embeddings, stills and clip
// revisions only, so a ranking uses the file exactly while it is current and writes it anew
// otherwise.
#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/Database/Connection.h"
#include "QuorvCore/Catalogue/EmbeddingFile.h"
#include "QuorvCore/Records/EmbeddingVector.h"
#include "CatalogueFixture.h"
#include "TestSupport/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace quorv {
namespace {

// Gives a vector that is zero except at one index, which must be below kEmbeddingDimensions.
// Against the query basisVector(0) only component 0 can count, so its value alone sets the order
// of the rankings below.
std::vector<float> basisVector(std::size_t index, float value = 1)
{
    std::vector<float> vector(kEmbeddingDimensions, 0);
    vector[index] = value;
    return vector;
}

std::array<std::uint8_t, kEmbeddingBlobSize> blobOf(const std::vector<float>& vector)
{
    const std::vector<std::uint8_t> encoded = encodeEmbedding(vector);
    std::array<std::uint8_t, kEmbeddingBlobSize> blob{};
    std::copy(encoded.begin(), encoded.end(), blob.begin());
    return blob;
}

TEST(EmbeddingFile, RowsWrittenAreReadBackThroughTheMap)
{
    test::TempDir dir;
    const std::filesystem::path file = dir.path() / "model.vectors";
    {
        EmbeddingFile::Writer writer(file);
        // The two rows of clip-a are kept apart by one of clip-b, so the writer has to recognise a
        // clip it has already seen: three rows must end up with two clips.
        writer.add("clip-a", 3, "frame-a0", 0, blobOf(basisVector(0)));
        writer.add("clip-b", 1, "frame-b7", 7, blobOf(basisVector(1, 0.5f)));
        writer.add("clip-a", 3, "frame-a11", 11, blobOf(basisVector(511, -2)));
        writer.commit(42);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file is left";

    const auto mapped = EmbeddingFile::open(file);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped->version(), 42);
    ASSERT_EQ(mapped->rowCount(), 3u);
    ASSERT_EQ(mapped->clipCount(), 2u);
    EXPECT_EQ(mapped->clipID(mapped->clipOf(0)), "clip-a");
    EXPECT_EQ(mapped->clipID(mapped->clipOf(1)), "clip-b");
    EXPECT_EQ(mapped->clipOf(2), mapped->clipOf(0));
    EXPECT_EQ(mapped->clipIndex("clip-a"), mapped->clipOf(0));
    EXPECT_EQ(mapped->clipIndex("clip-b"), mapped->clipOf(1));
    EXPECT_EQ(mapped->clipIndex("clip-c"), std::nullopt);
    EXPECT_EQ(mapped->clipIndex("clip-"), std::nullopt) << "an id is matched whole";
    EXPECT_EQ(mapped->frameID(2), "frame-a11");
    EXPECT_EQ(mapped->revision(0), 3);
    EXPECT_EQ(mapped->ordinal(1), 7);
    const auto expected = blobOf(basisVector(511, -2));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), mapped->vector(2).begin()));
}

TEST(EmbeddingFile, AnUncommittedWriterLeavesNothing)
{
    test::TempDir dir;
    {
        // Going out of scope without commit() must remove any working file as well, since the
        // whole folder is checked.
        EmbeddingFile::Writer writer(dir.path() / "model.vectors");
        writer.add("clip", 1, "frame", 0, blobOf(basisVector(2)));
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(EmbeddingFile, DamagedFilesAreNotMapped)
{
    test::TempDir dir;
    const std::filesystem::path good = dir.path() / "good.vectors";
    {
        EmbeddingFile::Writer writer(good);
        writer.add("clip", 1, "frame", 0, blobOf(basisVector(2)));
        writer.add("clip2", 1, "frame2", 1, blobOf(basisVector(3)));
        writer.commit(1);
    }
    const std::string bytes = [&] {
        std::ifstream in(good, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    // Every case changes one thing in a copy of a good two-row file. The offsets rest on the
    // layout: vectors start at byte 4096, and two blobs of kEmbeddingBlobSize later come the row
    // records, with the clip index first and the frame id's place 8 bytes on. Clip index 7 points
    // past the two clips, and a size wrong by 3 bytes either way must be noticed too.
    const std::vector<Case> cases = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"truncated", [](std::string& b) { b.resize(b.size() - 3); }},
        {"extended", [](std::string& b) { b += "xyz"; }},
        {"wrong magic", [](std::string& b) { b[0] = 'X'; }},
        {"row count", [](std::string& b) { b[16] = 9; }},
        {"clip index", [](std::string& b) { b[4096 + 2 * kEmbeddingBlobSize] = 7; }},
        {"frame id outside the strings", [](std::string& b) { b[4096 + 2 * kEmbeddingBlobSize + 8] = 120; }},
    };
    ASSERT_NE(EmbeddingFile::open(good), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = bytes;
        c.damage(damaged);
        const std::filesystem::path file = dir.path() / "damaged.vectors";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        EXPECT_EQ(EmbeddingFile::open(file), nullptr);
    }
    EXPECT_EQ(EmbeddingFile::open(dir.path() / "missing.vectors"), nullptr);
}

// Runs a catalogue beside a separate pool on the same storage, the pool being the way to change
// rows with plain SQL behind the catalogue's back. Clips A and B get three stills each, named A0
// to A2 and B0 to B2, but only A0 (0.5) and B1 (0.9) get an embedding, so B ranks first at the
// start.
class CatalogueEmbeddingFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalogue_.emplace(folder_.storage());
        pool_ = folder_.pool();
        pool_->write([&](Connection& db) {
            test::seedRoot(db, "R");
            for (const char* id : {"A", "B"}) {
                test::seedClip(db, {id, "R", std::string(id) + ".mov"});
                for (int ordinal = 0; ordinal < 3; ++ordinal)
                    db.execute("INSERT INTO frames(id,assetID,ordinal,requested,actual,path) VALUES(?,?,?,0,0,'p')",
                               std::string(id) + std::to_string(ordinal), id, ordinal);
            }
        });
        save("A0", "A", basisVector(0, 0.5f));
        save("B1", "B", basisVector(0, 0.9f));
    }

    // Looks the still and clip up afresh, so the embedding is saved against the clip's current
    // revision. A failed ASSERT leaves only this helper, not the calling test.
    void save(const std::string& frameID, const std::string& clipID, const std::vector<float>& vector)
    {
        const auto frames = catalogue_->frames(clipID);
        const auto frame = std::find_if(frames.begin(), frames.end(), [&](const auto& f) { return f.id == frameID; });
        ASSERT_NE(frame, frames.end());
        ASSERT_TRUE(catalogue_->saveEmbedding(vector, *frame, *catalogue_->clip(clipID), kModel));
    }

    std::int64_t embeddingVersion()
    {
        return test::readFrom(*pool_, [](Connection& db) {
            return *db.queryValue<std::int64_t>("SELECT embeddingVersion FROM library_state");
        });
    }

    // The ranking's clip ids, best first, with their stills.
    std::vector<std::string> ranking()
    {
        // Each entry joins clip and still, as in "B:B1", so a test sees which still won for its
        // clip as well as the clip order.
        std::vector<std::string> ids;
        for (const SearchHit& hit : catalogue_->visualSearch(basisVector(0), kModel, {}, 10, 0))
            ids.push_back(hit.clip.id + ":" + hit.frame->id);
        return ids;
    }

    std::vector<std::filesystem::path> embeddingFiles()
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.storage()))
            if (entry.path().extension() == ".vectors")
                files.push_back(entry.path());
        return files;
    }

    const std::string kModel = "model-x";
    test::CatalogueFolder folder_;
    std::optional<Catalogue> catalogue_;
    std::unique_ptr<ConnectionPool> pool_;
};

TEST_F(CatalogueEmbeddingFile, VersionMovesWithEmbeddingsStillsAndRevisionsOnly)
{
    struct Change {
        const char* name;
        const char* sql;
        bool moves;
    };
    // The changes run in order on one catalogue: A5 is added before it is deleted, and A0's
    // embedding is replaced before it goes. Setting vector to itself still counts, so the version
    // follows the write and not a comparison of contents.
    const std::vector<Change> changes = {
        {"favourite", "UPDATE assets SET favorite=1 WHERE id='A'", false},
        {"notes and path", "UPDATE assets SET notes='n',relativePath='A2.mov' WHERE id='A'", false},
        {"change counter", "UPDATE library_state SET generation=generation+5", false},
        {"job state", "UPDATE jobs SET state='failed' WHERE assetID='B'", false},
        {"embedding replaced", "UPDATE embeddings SET vector=vector WHERE frameID='A0'", true},
        {"still moved", "UPDATE frames SET ordinal=9 WHERE id='A2'", true},
        {"still added", "INSERT INTO frames(id,assetID,ordinal,requested,actual,path) VALUES('A5','A',5,0,0,'p')", true},
        {"still deleted", "DELETE FROM frames WHERE id='A5'", true},
        {"revision", "UPDATE assets SET revision=2 WHERE id='B'", true},
        {"embedding deleted", "DELETE FROM embeddings WHERE frameID='A0'", true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Read anew for each change, because earlier ones have moved it; only whether it differs
        // is checked, not by how much.
        const std::int64_t before = embeddingVersion();
        pool_->write([&](Connection& db) { db.executeScript(change.sql); });
        EXPECT_EQ(embeddingVersion() != before, change.moves);
    }
}

TEST_F(CatalogueEmbeddingFile, RankingWritesTheFileAndUsesItWhileCurrent)
{
    // Saving the two embeddings in SetUp wrote no file; the first ranking does.
    EXPECT_TRUE(embeddingFiles().empty());
    EXPECT_EQ(ranking(), (std::vector<std::string>{"B:B1", "A:A0"}));
    ASSERT_EQ(embeddingFiles().size(), 1u);
    const std::filesystem::path file = embeddingFiles().front();
    // An unchanged write time later shows that the second ranking did not write the file again.
    const auto written = std::filesystem::last_write_time(file);
    EXPECT_EQ(EmbeddingFile::open(file)->version(), embeddingVersion());

    // A favourite moves the change counter but not the embeddings: the file stays.
    catalogue_->setFavorite("A", true);
    EXPECT_EQ(ranking(), (std::vector<std::string>{"B:B1", "A:A0"}));
    EXPECT_EQ(std::filesystem::last_write_time(file), written);

    // A better still of A, and equal scores within A: the lowest ordinal wins.
    save("A2", "A", basisVector(0, 2));
    // A2 was saved first, so A1 cannot win by being the older row. Both score above B's 0.9, and
    // each clip appears once with its best still.
    save("A1", "A", basisVector(0, 2));
    EXPECT_EQ(ranking(), (std::vector<std::string>{"A:A1", "B:B1"}));
    EXPECT_EQ(EmbeddingFile::open(file)->version(), embeddingVersion());
    // The ranking above had to write the file anew; this one finds it current, and both must give
    // the same answer.
    EXPECT_EQ(ranking(), (std::vector<std::string>{"A:A1", "B:B1"}));

    // B's new revision leaves its embedding stale.
    pool_->write([](Connection& db) { db.execute("UPDATE assets SET revision=2 WHERE id='B'"); });
    // B's embedding was saved for the earlier revision, so the clip drops out instead of ranking
    // on outdated data.
    EXPECT_EQ(ranking(), (std::vector<std::string>{"A:A1"}));
}

TEST_F(CatalogueEmbeddingFile, DamagedOrForeignFilesAreWrittenAnew)
{
    catalogue_->refreshEmbeddingFile(kModel);
    ASSERT_EQ(embeddingFiles().size(), 1u);
    const std::filesystem::path file = embeddingFiles().front();

    // A damaged file at the current version: a fresh catalogue (nothing mapped yet) finds
    // it damaged and ranks from the catalogue, writing it anew.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1);
    // Both are dropped before reopening, so nothing kept by the old catalogue can stand in for the
    // damaged file.
    pool_.reset();
    catalogue_.reset();
    catalogue_.emplace(folder_.storage());
    pool_ = folder_.pool();
    EXPECT_EQ(ranking(), (std::vector<std::string>{"B:B1", "A:A0"}));
    const auto rewritten = EmbeddingFile::open(file);
    ASSERT_NE(rewritten, nullptr);
    EXPECT_EQ(rewritten->rowCount(), 2u);

    // A file of an older version (written before B's still changed) is not used either.
    const std::filesystem::path older = folder_.storage() / "older";
    // The copy holds two rows, A0 and B1, and is put aside under a name without the .vectors
    // extension.
    std::filesystem::copy_file(file, older);
    save("B2", "B", basisVector(0, 3));
    EXPECT_EQ(ranking(), (std::vector<std::string>{"B:B2", "A:A0"}));
    pool_.reset();
    catalogue_.reset();
    // Swapped in while no catalogue is open, so that the new one meets the old file first. That
    // file is intact, so only its version can rule it out.
    std::filesystem::rename(older, file);
    catalogue_.emplace(folder_.storage());
    pool_ = folder_.pool();
    // Ranking from the old file would give "B:B1", as it has no row for B2.
    EXPECT_EQ(ranking(), (std::vector<std::string>{"B:B2", "A:A0"}));
    EXPECT_EQ(EmbeddingFile::open(file)->rowCount(), 3u);
}

} // namespace
} // namespace quorv
