#include "QuorvCore/SourceAccess/MountTable.h"
#include "QuorvCore/SourceAccess/SourceReference.h"
#include "QuorvCore/SourceAccess/Volume.h"

#include <gtest/gtest.h>

#include <map>

namespace quorv {
namespace {

// A desktop with an ext4 system disk, an exFAT card, a bind mount of a data disk, two btrfs
// subvolumes, a cifs and an nfs share, an afpfs mount without an address, a tmpfs and the
// gvfs mount of the user's opened shares.
constexpr const char* kMountInfo =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
    "23 22 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
    "24 22 8:3 / /data rw,relatime shared:2 - ext4 /dev/sda3 rw\n"
    "25 22 8:3 /footage /srv/footage rw,relatime shared:2 - ext4 /dev/sda3 rw\n"
    "26 22 8:17 / /media/editor/Card rw,nosuid,nodev,relatime shared:300 - exfat /dev/sdb1 rw,uid=1000\n"
    "27 22 0:45 /@home /home rw,relatime shared:40 - btrfs /dev/nvme0n1p3 rw,ssd,subvolid=257,subvol=/@home\n"
    "28 22 0:45 /@media /srv/media rw,relatime shared:41 - btrfs /dev/nvme0n1p3 rw,ssd,subvolid=258,subvol=/@media\n"
    "29 22 0:60 / /mnt/nas\\040footage rw,relatime shared:50 - cifs //NAS.local/Footage rw,vers=3.1.1,user=editor\n"
    "30 22 0:61 / /mnt/archive rw,relatime shared:51 - nfs4 archive.lan:/export/video rw,vers=4.2\n"
    "31 22 0:62 / /mnt/v6 rw,relatime shared:52 - nfs [fd00::7]:/media rw\n"
    "32 22 0:63 / /mnt/afp rw,relatime shared:53 - fuse.afpfs afpfs rw\n"
    "33 22 0:64 / /tmp rw,nosuid,nodev shared:54 - tmpfs tmpfs rw\n"
    "34 22 0:70 / /run/user/1000/gvfs rw,nosuid,nodev,relatime shared:60 - fuse.gvfsd-fuse gvfsd-fuse rw,user_id=1000\n"
    "this line is not a mount\n";

// UUIDs the probe would find for the local filesystems, by device.
const std::map<std::string, std::string> kUUIDs = {
    {"/dev/sda2", "0F3A9C2E-0000-4000-8000-000000000001"},
    {"/dev/sda3", "5D1E2B7A-0000-4000-8000-000000000002"},
    {"/dev/sdb1", "4A1B-22CD"},
    {"/dev/nvme0n1p3", "B7C0FFEE-0000-4000-8000-000000000003"},
};

std::optional<Volume> fixtureVolume(const std::string& path)
{
    static const MountTable table = MountTable::parse(kMountInfo);
    std::optional<Volume> volume = Volume::containing(table, path);
    if (volume && !volume->network)
        if (const auto uuid = kUUIDs.find(volume->device); uuid != kUUIDs.end())
            volume->uuid = uuid->second;
    return volume;
}

TEST(MountTable, ParsesFieldsAndUndoesEscapes)
{
    const MountTable table = MountTable::parse(kMountInfo);
    ASSERT_EQ(table.records().size(), 13u); // the malformed line is skipped
    const MountRecord& bind = table.records()[3];
    EXPECT_EQ(bind.mountID, 25);
    EXPECT_EQ(bind.parentID, 22);
    EXPECT_EQ(bind.major, 8u);
    EXPECT_EQ(bind.minor, 3u);
    EXPECT_EQ(bind.root, "/footage");
    EXPECT_EQ(bind.mountPoint, "/srv/footage");
    EXPECT_EQ(bind.fileSystemType, "ext4");
    EXPECT_EQ(bind.source, "/dev/sda3");
    EXPECT_EQ(table.records()[7].mountPoint, "/mnt/nas footage");

    // Optional fields may be absent or many; the "-" separator finds the filesystem type.
    const MountTable odd = MountTable::parse("7 1 0:5 / /x rw - xfs /dev/vdb rw\n"
                                             "8 1 0:6 / /y rw shared:1 master:2 propagate_from:3 - tmpfs t rw\n"
                                             "9 1 0:7 / /z rw shared:1\n");
    ASSERT_EQ(odd.records().size(), 2u);
    EXPECT_EQ(odd.records()[0].fileSystemType, "xfs");
    EXPECT_EQ(odd.records()[1].fileSystemType, "tmpfs");
}

TEST(MountTable, FindsTheMountHoldingAPath)
{
    const MountTable table = MountTable::parse(kMountInfo +
                                               std::string("40 33 0:80 / /tmp rw - tmpfs over rw\n"));
    struct Case {
        const char* path;
        const char* mountPoint;
    };
    for (const Case& c : {Case{"/", "/"}, Case{"/etc/hosts", "/"}, Case{"/data", "/data"},
                          Case{"/data/footage/a.mov", "/data"}, Case{"/database", "/"},
                          Case{"/srv/footage/x", "/srv/footage"}, Case{"/srv/footage2", "/"},
                          Case{"/mnt/nas footage/Clips", "/mnt/nas footage"}}) {
        SCOPED_TRACE(c.path);
        const MountRecord* record = table.containing(c.path);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mountPoint, c.mountPoint);
    }
    // Of two mounts on one point the later one is on top.
    EXPECT_EQ(table.containing("/tmp/a")->source, "over");
    EXPECT_EQ(MountTable().containing("/a"), nullptr);
}

TEST(Volume, KindsIdentitiesAndSubfolders)
{
    struct Case {
        const char* folder;
        const char* kind;
        const char* identity;
        std::optional<std::string> remountURL;
        const char* subfolder;
    };
    const Case cases[] = {
        {"/", "local", "local:0F3A9C2E-0000-4000-8000-000000000001", std::nullopt, ""},
        {"/home2/editor", "local", "local:0F3A9C2E-0000-4000-8000-000000000001", std::nullopt, "home2/editor"},
        {"/media/editor/Card", "local", "local:4A1B-22CD", std::nullopt, ""},
        {"/media/editor/Card/DCIM/100", "local", "local:4A1B-22CD", std::nullopt, "DCIM/100"},
        // A bind mount names the folder as its filesystem does, so both paths agree.
        {"/data/footage/2024", "local", "local:5D1E2B7A-0000-4000-8000-000000000002", std::nullopt, "footage/2024"},
        {"/srv/footage/2024", "local", "local:5D1E2B7A-0000-4000-8000-000000000002", std::nullopt, "footage/2024"},
        {"/srv/footage", "local", "local:5D1E2B7A-0000-4000-8000-000000000002", std::nullopt, "footage"},
        // btrfs subvolumes share the UUID but never a subfolder.
        {"/home/editor/Footage", "local", "local:B7C0FFEE-0000-4000-8000-000000000003", std::nullopt,
         "@home/editor/Footage"},
        {"/srv/media/Footage", "local", "local:B7C0FFEE-0000-4000-8000-000000000003", std::nullopt,
         "@media/Footage"},
        {"/tmp/cards", "local", "local:/tmp", std::nullopt, "cards"},
        {"/mnt/nas footage/Clips", "nas", "share:smb://nas.local/Footage", "smb://nas.local/Footage", "Clips"},
        {"/mnt/archive/2024/May", "nas", "share:nfs://archive.lan/export/video", "nfs://archive.lan/export/video",
         "2024/May"},
        {"/mnt/v6", "nas", "share:nfs://[fd00::7]/media", "nfs://[fd00::7]/media", ""},
        {"/mnt/afp/Clips", "nas", "network:/mnt/afp", std::nullopt, "Clips"},
        {"/run/user/1000/gvfs/smb-share:server=NAS.local,share=footage,user=editor/Clips/A", "nas",
         "share:smb://nas.local/footage", "smb://nas.local/footage", "Clips/A"},
        {"/run/user/1000/gvfs/smb-share:server=nas.local,share=footage", "nas", "share:smb://nas.local/footage",
         "smb://nas.local/footage", ""},
        {"/run/user/1000/gvfs/afp-volume:host=mac.local,user=ed,volume=Media/x", "nas",
         "share:afp://mac.local/Media", "afp://mac.local/Media", "x"},
        {"/run/user/1000/gvfs/nfs:host=archive.lan,prefix=%2Fexport%2Fvideo/2024", "nas",
         "share:nfs://archive.lan/export/video", "nfs://archive.lan/export/video", "2024"},
        {"/run/user/1000/gvfs/sftp:host=box/a", "nas", "network:/run/user/1000/gvfs/sftp:host=box", std::nullopt,
         "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const SourceReference reference = SourceReference::describe(fixtureVolume(c.folder), c.folder);
        EXPECT_EQ(reference.kind, c.kind);
        EXPECT_EQ(reference.identity, c.identity);
        EXPECT_EQ(reference.remountURL, c.remountURL);
        EXPECT_EQ(reference.subfolder, c.subfolder);
    }
}

TEST(Volume, UnknownVolumeCountsAsTheLocalTop)
{
    const SourceReference reference = SourceReference::describe(std::nullopt, "/Users/editor/Footage/");
    EXPECT_EQ(reference.kind, "local");
    EXPECT_EQ(reference.identity, "local:/");
    EXPECT_EQ(reference.subfolder, "Users/editor/Footage");
}

TEST(Volume, PathForInvertsRelativePath)
{
    for (const char* folder : {"/srv/footage/2024", "/home/editor/Footage", "/media/editor/Card/DCIM",
                               "/mnt/archive/2024", "/run/user/1000/gvfs/smb-share:server=nas,share=f/Clips", "/etc"}) {
        SCOPED_TRACE(folder);
        const std::optional<Volume> volume = fixtureVolume(folder);
        ASSERT_TRUE(volume);
        EXPECT_EQ(volume->pathFor(volume->relativePath(folder)), folder);
    }
    // A bind mount of footage/ does not show other parts of its filesystem.
    const std::optional<Volume> bind = fixtureVolume("/srv/footage");
    EXPECT_EQ(bind->pathFor("footage"), "/srv/footage");
    EXPECT_EQ(bind->pathFor("footage2/a"), std::nullopt);
    EXPECT_EQ(bind->pathFor("music"), std::nullopt);
}

} // namespace
} // namespace quorv
