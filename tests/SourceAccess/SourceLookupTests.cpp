// Looking a root's folder up again after remounts, renames and refusals, over a mount table
// the test controls and real folders.
#include "QuorvCore/SourceAccess/SourceLookup.h"

#include "TestSupport/FixtureMounts.h"
#include "TestSupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorv {
namespace {

namespace fs = std::filesystem;
using test::FixtureMounts;

// A share and a disk, each mounted on a folder of the temporary folder, holding "Clips".
struct Volumes {
    test::TempDir dir;
    FixtureMounts mounts;
    std::string share = (dir / "mnt-a").string();
    std::string disk = (dir / "disk-a").string();

    Volumes()
    {
        fs::create_directories(dir / "mnt-a/Clips");
        fs::create_directories(dir / "disk-a/Clips");
        mounts.mount(50, share, "cifs", "//NAS/Footage");
        mounts.mount(60, disk, "ext4", "/dev/sdb1");
        mounts.setUUID("/dev/sdb1", "0A1B-2C3D");
    }
    // Mounts the volume at `from` on `to` instead, moving its folder along.
    void remount(const std::string& from, const std::string& to, int mountID, const std::string& type,
                 const std::string& source)
    {
        fs::rename(from, to);
        mounts.unmount(from);
        mounts.mount(mountID, to, type, source);
    }
};

TEST(SourceLookup, FindsTheFolderAgainOrTellsWhyNot)
{
    struct Case {
        const char* name;
        bool onShare;
        bool withBookmark;
        std::function<void(Volumes&)> change;
        std::string expectedState;
        std::string expectedPath; // relative to the temporary folder
    };
    const std::vector<Case> cases = {
        {"share in place", true, true, [](Volumes&) {}, "connected", "mnt-a/Clips"},
        {"disk in place", false, true, [](Volumes&) {}, "connected", "disk-a/Clips"},
        {"share remounted elsewhere, found by its bookmark", true, true,
         [](Volumes& v) { v.remount(v.share, (v.dir / "mnt-b").string(), 51, "cifs", "//NAS/Footage"); },
         "connected", "mnt-b/Clips"},
        {"share remounted elsewhere, found among the mounted volumes", true, false,
         [](Volumes& v) { v.remount(v.share, (v.dir / "mnt-b").string(), 51, "cifs", "//nas/Footage"); },
         "connected", "mnt-b/Clips"},
        {"disk remounted elsewhere, found by its bookmark's volume UUID", false, true,
         [](Volumes& v) { v.remount(v.disk, (v.dir / "disk-b").string(), 61, "ext4", "/dev/sdb1"); },
         "connected", "disk-b/Clips"},
        {"disk remounted elsewhere without a bookmark", false, false,
         [](Volumes& v) { v.remount(v.disk, (v.dir / "disk-b").string(), 61, "ext4", "/dev/sdb1"); },
         "offline", ""},
        {"another share mounted where the share was", true, true,
         [](Volumes& v) {
             v.mounts.unmount(v.share);
             v.mounts.mount(52, v.share, "cifs", "//nas/Other");
         },
         "offline", ""},
        {"folder renamed inside its share", true, true,
         [](Volumes& v) { fs::rename(v.dir / "mnt-a/Clips", v.dir / "mnt-a/Clips 2024"); }, "offline", ""},
        {"folder replaced by a file", false, true,
         [](Volumes& v) {
             fs::remove(v.dir / "disk-a/Clips");
             std::ofstream(v.dir / "disk-a/Clips") << "not a folder";
         },
         "offline", ""},
        {"folder refused to this process", false, true,
         [](Volumes& v) { v.mounts.refuseReading((v.dir / "disk-a/Clips").string()); }, "permission_required", ""},
        {"share mounted twice, the first place refused", true, false,
         [](Volumes& v) {
             fs::create_directories(v.dir / "mnt-c/Clips");
             v.mounts.mount(53, (v.dir / "mnt-c").string(), "cifs", "//NAS/Footage");
             v.mounts.refuseReading((v.dir / "mnt-a/Clips").string());
         },
         "connected", "mnt-c/Clips"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Volumes v;
        const LibraryRoot root = v.mounts.rootFor((c.onShare ? v.share : v.disk) + "/Clips", c.withBookmark);
        c.change(v);
        const ResolvedSource found = SourceLookup(v.mounts.probes()).find(root);
        EXPECT_EQ(found.state, c.expectedState);
        if (c.expectedState != "connected") {
            EXPECT_FALSE(found.path);
            EXPECT_FALSE(found.reference);
            continue;
        }
        EXPECT_EQ(found.path, (v.dir / c.expectedPath).string());
        ASSERT_TRUE(found.reference);
        EXPECT_EQ(found.reference->identity, root.sourceIdentity);
        EXPECT_EQ(found.reference->subfolder, "Clips");
    }
}

TEST(SourceLookup, LegacyRootWithoutIdentityIsFoundAtItsPathThroughLinks)
{
    Volumes v;
    fs::create_directory_symlink(v.dir / "disk-a/Clips", v.dir / "link");
    LibraryRoot root;
    root.id = "legacy";
    root.path = (v.dir / "link").string();
    root.name = "link";
    const ResolvedSource found = SourceLookup(v.mounts.probes()).find(root);
    EXPECT_EQ(found.state, "connected");
    EXPECT_EQ(found.path, (v.dir / "disk-a/Clips").string());
    ASSERT_TRUE(found.reference);
    EXPECT_EQ(found.reference->identity, "local:0A1B-2C3D");
}

// The state of a look-up, as an exit status a child can report.
int stateCode(const std::string& state)
{
    return state == "connected" ? 1 : state == "permission_required" ? 2 : 3;
}

// Readability is the process's own right to list and enter the folder. Tests run as root,
// who may read anything, so the look-up runs in a child that gave up root first.
TEST(SourceLookup, UnreadableFolderRequiresPermission)
{
    test::TempDir dir;
    fs::permissions(dir.path(), fs::perms(0755));
    fs::create_directories(dir / "open");
    fs::create_directories(dir / "closed");
    fs::permissions(dir / "closed", fs::perms::none);
    const FixtureMounts mounts;
    const LibraryRoot open = mounts.rootFor((dir / "open").string());
    const LibraryRoot closed = mounts.rootFor((dir / "closed").string());

    const auto lookUp = [&] {
        const SourceLookup lookup(SourceLookup::systemProbes());
        return stateCode(lookup.find(open).state) * 10 + stateCode(lookup.find(closed).state);
    };
    int outcome = 0;
    if (geteuid() != 0) {
        outcome = lookUp();
    } else {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(99);
            _exit(lookUp());
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        outcome = WEXITSTATUS(status);
    }
    EXPECT_EQ(outcome, stateCode("connected") * 10 + stateCode("permission_required"));
    fs::permissions(dir / "closed", fs::perms::owner_all);
}

} // namespace
} // namespace quorv
