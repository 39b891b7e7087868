// Opening the catalogue deletes the shot stills that no shot names: the copies of a proposal
// killed before its write, and the stills of shots removed since.
#include "OrganizationFixture.h"

#include "TestSupport/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

namespace quorv {
namespace {

using namespace std::chrono_literals;

class UnnamedShotStills : public test::OrganizationTest {
protected:
    void SetUp() override
    {
        OrganizationTest::SetUp();
        addClip("A", 60);
        addStill("A", 0, 0);
        addStill("A", 1, 30);
    }

    void writeStill(const std::string& relative, std::filesystem::file_time_type changed)
    {
        writeStorageFile(relative, "bytes of " + relative);
        std::filesystem::last_write_time(folder_.storage() / relative, changed);
    }

    void reopen()
    {
        catalogue_.reset();
        catalogue_ = std::make_unique<Catalogue>(folder_.storage());
    }

    std::vector<std::string> namedStills()
    {
        std::vector<std::string> paths;
        seed([&](Connection& db) {
            paths = db.fetchAll("SELECT framePath FROM shots WHERE framePath IS NOT NULL ORDER BY framePath",
                                [](const Row& row) { return row.get<std::string>("framePath"); });
        });
        return paths;
    }
};

TEST_F(UnnamedShotStills, OpeningDeletesWhatNoShotNamesAndKeepsEveryNamedStill)
{
    catalogue_->saveProposedShotlist("Kept", {{"A", 1, 0, 2, ""}, {"A", 1, 30, 2, ""}}, "kept");
    const std::string dropped = catalogue_->saveProposedShotlist("Dropped", {{"A", 1, 1, 2, ""}}, "dropped");
    const std::vector<std::string> named = namedStills();
    ASSERT_EQ(named.size(), 3u);
    catalogue_->removeShotlist(dropped); // its still stays on disk until the next opening
    const std::vector<std::string> kept = namedStills();
    ASSERT_EQ(kept.size(), 2u);

    // What a proposal killed between its copies and its write leaves behind.
    const auto before = std::filesystem::file_time_type::clock::now() - 1h;
    writeStill("shot-previews/0C7E5F0A-3C1B-4F53-9D59-2B7F0E9A6C11.jpg", before);
    writeStill("shot-previews/.5B1D7B8E-0B7A-4C39-8E8B-6E4C1D2A9F00.partial", before);
    // A file changed after the opening began belongs to a save still under way elsewhere.
    const std::string recent = "shot-previews/8D2C6A1E-7F4B-4A0E-B2C3-1E5D9F7A3B22.jpg";
    writeStill(recent, std::filesystem::file_time_type::clock::now() + 1h);

    reopen();
    std::vector<std::string> expected = kept;
    expected.push_back(recent);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shotStillFiles(), expected);
    for (const std::string& still : kept)
        EXPECT_EQ(storageFileText(still).substr(0, 6), "still ") << still;
}

TEST_F(UnnamedShotStills, DeletionStaysInsideTheStorageFolderAndNeverFailsTheOpening)
{
    // "shot-previews" is a link to a folder elsewhere: what lies there is not the catalogue's.
    test::TempDir elsewhere;
    const std::filesystem::path outside = elsewhere / "0C7E5F0A-3C1B-4F53-9D59-2B7F0E9A6C11.jpg";
    std::ofstream(outside) << "not a still of this library";
    std::filesystem::last_write_time(outside, std::filesystem::file_time_type::clock::now() - 1h);
    catalogue_.reset();
    std::filesystem::remove_all(folder_.storage() / "shot-previews");
    std::filesystem::create_directory_symlink(elsewhere.path(), folder_.storage() / "shot-previews");

    EXPECT_NO_THROW(reopen());
    EXPECT_TRUE(std::filesystem::exists(outside));
}

} // namespace
} // namespace quorv
