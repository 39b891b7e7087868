#include "QuorvCore/SourceAccess/Bookmark.h"
#include "QuorvCore/SourceAccess/SourceReference.h"
#include "QuorvCore/SourceAccess/VolumeProbe.h"

#include "TestSupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quorv {
namespace {

// A probe over fixture files: a mount table in which the temporary folder's "disk" is a
// mount of device 1:3 (the /dev/null node stands in for a block device), whose UUID link
// points at that node, and a "gvfs" folder holding two share folders.
class ProbeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir_ / "by-uuid");
        std::filesystem::create_directories(dir_ / "disk" / "Footage");
        std::filesystem::create_directories(dir_ / "gvfs" / "smb-share:server=nas,share=footage");
        std::filesystem::create_directories(dir_ / "gvfs" / "sftp:host=box");
        std::filesystem::create_symlink("/dev/null", dir_ / "by-uuid" / "1111-2222");
        writeMountTable({});
    }

    void writeMountTable(const std::string& extra)
    {
        std::ofstream(dir_ / "mountinfo")
            << "1 0 0:99 / / rw - ext4 /dev/quorv-missing rw\n"
            << "2 1 1:3 / " << (dir_ / "disk").string() << " rw - ext4 /dev/quorv-missing rw\n"
            << "3 1 0:98 / " << (dir_ / "gvfs").string() << " rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
            << "4 1 0:97 / /proc rw - proc proc rw\n"
            << extra;
    }

    VolumeProbe::Locations locations() const
    {
        return {dir_ / "mountinfo", dir_ / "by-uuid", dir_ / "no-btrfs"};
    }

    test::TempDir dir_;
};

TEST_F(ProbeFixture, FindsTheVolumeAndItsUUID)
{
    VolumeProbe probe(locations());
    const std::optional<Volume> volume = probe.volumeContaining(dir_ / "disk" / "Footage" / ".");
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->path, (dir_ / "disk").string());
    EXPECT_EQ(volume->uuid, "1111-2222");

    const SourceReference reference = SourceReference::inspect(dir_ / "disk" / "Footage", probe);
    EXPECT_EQ(reference, (SourceReference{"local", "local:1111-2222", std::nullopt, "Footage"}));

    // A filesystem whose device has no UUID link is named by its mount point.
    EXPECT_EQ(SourceReference::inspect(dir_ / "gvfs", probe).identity, "network:" + (dir_ / "gvfs").string());
    EXPECT_EQ(probe.volumeContaining("/etc")->uuid, std::nullopt);
}

TEST_F(ProbeFixture, ListsDeviceAndNetworkVolumesWithEachGvfsShare)
{
    VolumeProbe probe(locations());
    std::vector<std::string> paths;
    for (const Volume& volume : probe.mountedVolumes())
        paths.push_back(volume.path);
    std::sort(paths.begin() + 2, paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"/", (dir_ / "disk").string(),
                                               (dir_ / "gvfs" / "sftp:host=box").string(),
                                               (dir_ / "gvfs" / "smb-share:server=nas,share=footage").string()}));
}

TEST_F(ProbeFixture, BookmarkRecordsWhereTheFolderLives)
{
    VolumeProbe probe(locations());
    const Bookmark bookmark = Bookmark::make(dir_ / "disk" / "Footage" / "", probe);
    EXPECT_EQ(bookmark.path, (dir_ / "disk" / "Footage").string());
    EXPECT_EQ(bookmark.volumeIdentity, "local:1111-2222");
    EXPECT_EQ(bookmark.mountPoint, (dir_ / "disk").string());
    EXPECT_EQ(bookmark.volumeRelativePath, "Footage");
    EXPECT_FALSE(bookmark.fileID.empty());
    EXPECT_EQ(Bookmark::decode(bookmark.bytes()), bookmark);

    for (const std::string bad : {"", "[]", "{\"path\":\"/a\"}", "not json"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Bookmark::decode(std::vector<std::uint8_t>(bad.begin(), bad.end())), std::nullopt);
    }
    EXPECT_THROW(Bookmark::make(dir_ / "missing", probe), std::filesystem::filesystem_error);
}

TEST_F(ProbeFixture, UnreadableMountTableLeavesNoVolume)
{
    VolumeProbe probe({dir_ / "no-mountinfo", dir_ / "by-uuid", dir_ / "no-btrfs"});
    EXPECT_EQ(probe.volumeContaining(dir_ / "disk"), std::nullopt);
    EXPECT_TRUE(probe.mountedVolumes().empty());
    const SourceReference reference = SourceReference::inspect(dir_ / "disk", probe);
    EXPECT_EQ(reference.identity, "local:/");
    EXPECT_EQ(reference.subfolder, (dir_ / "disk").string().substr(1));
}

TEST(VolumeProbe, ReadsThisProcesssMountTable)
{
    // The real table always holds the root mount.
    const auto table = VolumeProbe::system().mountTable();
    ASSERT_NE(table->containing("/"), nullptr);
    EXPECT_EQ(VolumeProbe::system().volumeContaining("/")->path, "/");
}

} // namespace
} // namespace quorv
