/*
 * Tests how a file is stamped with an identity, a size and a modification time, and when that
 * stamp still matches a stored clip. The first tests use real files in a temporary folder. The
 * fixture tests feed hand-written mount tables to a probe, so that the same folder appears to lie
 * on a network share or on a disk with a given UUID. There the identity is either a path within
 * the share or a filesystem number followed by the inode.
 */
#include "QuorvCore/SourceAccess/FileStamping.h"

#include "QuorvCore/Records/Clip.h"
#include "QuorvCore/SourceAccess/VolumeProbe.h"

#include "TestSupport/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <fstream>

namespace quorv {
namespace {

void writeFile(const std::filesystem::path& path, const std::string& content)
{
    // Truncating rewrites the existing file in place, so its inode stays the same. The temporary
    // stream closes at the end of the statement, so the content is written out before the caller
    // sets a time or takes a stamp.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

void setModified(const std::filesystem::path& path, time_t seconds, long nanoseconds)
{
    // The first entry is the access time, the second the modification time. A failed ASSERT here
    // leaves only this helper; the calling test goes on.
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Fills in just the three fields a stamp carries and leaves the rest of the clip at its defaults.
Clip clipWithStamp(const FileStamp& stamp)
{
    Clip clip;
    clip.identity = stamp.identity;
    clip.size = stamp.size;
    clip.modified = stamp.modified;
    return clip;
}

TEST(FileStamp, LocalIdentitySurvivesMovesAndRewrites)
{
    test::TempDir dir;
    std::filesystem::create_directories(dir / "A");
    std::filesystem::create_directories(dir / "B");
    writeFile(dir / "A" / "clip.mov", "0123456789");
    setModified(dir / "A" / "clip.mov", 1'700'000'000, 250'000'000);

    const FileStamp before = stampFile(dir / "A" / "clip.mov");
    EXPECT_EQ(before.size, 10);
    // A quarter of a second has an exact binary form, so the nanoseconds survive the conversion to
    // a double.
    EXPECT_DOUBLE_EQ(before.modified, 1'700'000'000.25);
    const Clip clip = clipWithStamp(before);

    // A rename within one filesystem keeps the inode and the modification time, so the whole stamp
    // stays equal, not just its identity.
    std::filesystem::rename(dir / "A" / "clip.mov", dir / "B" / "renamed.mov");
    const FileStamp moved = stampFile(dir / "B" / "renamed.mov");
    EXPECT_EQ(moved, before);
    EXPECT_TRUE(moved.matches(clip));

    writeFile(dir / "B" / "renamed.mov", "a longer content");
    // Puts the old time back after the write, so the size, 16 against 10, is the only difference
    // left.
    setModified(dir / "B" / "renamed.mov", 1'700'000'000, 250'000'000);
    const FileStamp rewritten = stampFile(dir / "B" / "renamed.mov");
    EXPECT_EQ(rewritten.identity, before.identity);
    EXPECT_EQ(rewritten.size, 16);
    EXPECT_NE(rewritten, before);
    EXPECT_FALSE(rewritten.matches(clip));

    // A fraction of a second is a change.
    writeFile(dir / "B" / "renamed.mov", "0123456789");
    // Size and content are back to the original and the time is 1,000 nanoseconds later. Doubles
    // near 1.7 billion lie about 240 nanoseconds apart, so the step is still visible.
    setModified(dir / "B" / "renamed.mov", 1'700'000'000, 250'001'000);
    const FileStamp touched = stampFile(dir / "B" / "renamed.mov");
    EXPECT_EQ(touched.size, before.size);
    EXPECT_NE(touched, before);
    EXPECT_FALSE(touched.matches(clip));
}

TEST(FileStamp, DescribesALinkItselfAndFailsForMissingFiles)
{
    test::TempDir dir;
    writeFile(dir / "clip.mov", "0123456789");
    std::filesystem::create_symlink(dir / "clip.mov", dir / "link.mov");
    std::filesystem::create_symlink(dir / "gone.mov", dir / "dangling.mov");

    const FileStamp link = stampFile(dir / "link.mov");
    EXPECT_NE(link.identity, stampFile(dir / "clip.mov").identity);
    // The size of a symbolic link is the length of the target path it stores, not the ten bytes of
    // the file it points to.
    EXPECT_EQ(link.size, static_cast<std::int64_t>((dir / "clip.mov").string().size()));
    // The link itself exists even though its target does not, so there is something to stamp.
    EXPECT_NO_THROW(stampFile(dir / "dangling.mov"));
    EXPECT_THROW(stampFile(dir / "gone.mov"), std::filesystem::filesystem_error);
}

// Fixture mount tables that put the temporary folder on other kinds of volumes.
class StampVolumes : public ::testing::Test {
protected:
    // Runs before each test on a new fixture object, so UUID links and moved files from one test
    // do not reach the next.
    void SetUp() override
    {
        std::filesystem::create_directories(dir_ / "by-uuid");
        std::filesystem::create_directories(dir_ / "share" / "A");
        std::filesystem::create_directories(dir_ / "share" / "B");
        writeFile(dir_ / "share" / "A" / "clip.mov", "0123456789");
    }

    VolumeProbe probe(const std::string& mountInfo)
    {
        // A new file name per call keeps the table of an earlier probe intact when a test builds
        // several.
        const std::filesystem::path file = dir_ / ("mountinfo-" + std::to_string(tables_++));
        std::ofstream(file) << mountInfo;
        return VolumeProbe({file, dir_ / "by-uuid", dir_ / "no-btrfs"});
    }

    std::string share() const { return (dir_ / "share").string(); }

    test::TempDir dir_;
    int tables_ = 0;
};

TEST_F(StampVolumes, NetworkSharesNameFilesByPath)
{
    struct Case {
        const char* name;
        std::string mountInfo;
        std::string identity;
    };
    // With the share mounted at "/", the identity is the whole absolute path without its leading
    // slash, hence the substr(1) below.
    const std::string inside = (dir_ / "share" / "A" / "clip.mov").string();
    // The identity joins the mount's root within the share to the file's path below the mount
    // point: root /exports/video and A/clip.mov give exports/video/A/clip.mov, while root "/" adds
    // nothing. The cifs table also lists an ext4 mount at "/", so the deeper mount has to win.
    const Case cases[] = {
        {"cifs", "1 0 0:40 / / rw - ext4 /dev/x rw\n2 1 0:41 / " + share() + " rw - cifs //nas/footage rw\n",
         "network-path:A/clip.mov"},
        {"nfs on a sub-tree", "2 1 0:41 /exports/video " + share() + " rw - nfs4 nas:/exports rw\n",
         "network-path:exports/video/A/clip.mov"},
        {"nfs at the top", "1 0 0:41 / / rw - nfs nas:/ rw\n", "network-path:" + inside.substr(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VolumeProbe fixture = probe(c.mountInfo);
        EXPECT_EQ(stampFile(dir_ / "share" / "A" / "clip.mov", fixture).identity, c.identity);
    }

    // Moving the file changes a path identity.
    VolumeProbe cifs = probe("2 1 0:41 / " + share() + " rw - cifs //nas/footage rw\n");
    std::filesystem::rename(dir_ / "share" / "A" / "clip.mov", dir_ / "share" / "B" / "clip.mov");
    EXPECT_EQ(stampFile(dir_ / "share" / "B" / "clip.mov", cifs).identity, "network-path:B/clip.mov");
}

TEST_F(StampVolumes, FileSystemNumberFollowsTheUUIDNotTheDevice)
{
    struct stat info {};
    ASSERT_EQ(lstat((dir_ / "share" / "A" / "clip.mov").c_str(), &info), 0);
    // The part of the identity after the filesystem number: inode 7 on filesystem 42 would read
    // 42:7.
    const std::string inode = ":" + std::to_string(info.st_ino);

    // Without a UUID the device number is used.
    VolumeProbe plain = probe("2 1 1:3 / " + share() + " rw - ext4 /dev/quorv-missing rw\n");
    // The by-uuid folder is still empty here. The expected number is the real st_dev from lstat,
    // not the 1:3 written in the table.
    EXPECT_EQ(stampFile(dir_ / "share" / "A" / "clip.mov", plain).identity, std::to_string(info.st_dev) + inode);

    // The same filesystem seen under two device numbers (plugged in another order) keeps
    // its number; /dev/null and /dev/zero stand in for the two device nodes.
    std::filesystem::create_symlink("/dev/null", dir_ / "by-uuid" / "CAFE-0001");
    // On Linux /dev/null is device 1:3, so the table's number leads to the link and thereby to its
    // UUID.
    VolumeProbe first = probe("2 1 1:3 / " + share() + " rw - ext4 /dev/quorv-missing rw\n");
    const FileStamp stamp = stampFile(dir_ / "share" / "A" / "clip.mov", first);
    EXPECT_TRUE(stamp.identity.ends_with(inode));
    EXPECT_NE(stamp.identity, std::to_string(info.st_dev) + inode);

    std::filesystem::remove(dir_ / "by-uuid" / "CAFE-0001");
    // The same UUID now names /dev/zero, device 1:5, and the next table carries 1:5 as well. Both
    // have to change together for the lookup to find the link.
    std::filesystem::create_symlink("/dev/zero", dir_ / "by-uuid" / "CAFE-0001");
    VolumeProbe replugged = probe("2 1 1:5 / " + share() + " rw - ext4 /dev/quorv-missing rw\n");
    EXPECT_EQ(stampFile(dir_ / "share" / "A" / "clip.mov", replugged).identity, stamp.identity);

    // Another filesystem gets another number.
    std::filesystem::create_symlink("/dev/zero", dir_ / "by-uuid" / "CAFE-0002");
    // Leaves CAFE-0002 as the only name for /dev/zero. The table line is the same as before, so
    // the new UUID alone must change the number.
    std::filesystem::remove(dir_ / "by-uuid" / "CAFE-0001");
    VolumeProbe other = probe("2 1 1:5 / " + share() + " rw - ext4 /dev/quorv-missing rw\n");
    EXPECT_NE(stampFile(dir_ / "share" / "A" / "clip.mov", other).identity, stamp.identity);
}

} // namespace
} // namespace quorv
