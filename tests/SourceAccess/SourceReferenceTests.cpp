#include "QuorvCore/SourceAccess/SourceReference.h"

#include "TestSupport/TempDir.h"

#include <gtest/gtest.h>

namespace quorv {
namespace {

TEST(SourceReference, CredentialFreeURL)
{
    struct Case {
        const char* url;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"smb://editor:s3cret@nas.local/Footage?opt=1#top", "smb://nas.local/Footage"},
        {"smb://editor@NAS.Local:445/Footage/Sub%20Folder", "smb://nas.local:445/Footage/Sub%20Folder"},
        {"SMB://NAS/Share", "SMB://nas/Share"},
        {"afp://Mac.local/Media", "afp://mac.local/Media"},
        {"nfs://archive.lan:2049/export/../video/", "nfs://archive.lan:2049/export/../video/"},
        {"Nfs://h", "Nfs://h"},
        {"smb://[FD00::7]/media", "smb://[fd00::7]/media"},
        {"http://nas.local/Footage", std::nullopt},
        {"smbx://nas.local/Footage", std::nullopt},
        {"smb:///share", std::nullopt},
        {"smb:nas/share", std::nullopt},
        {"smb://user:pw@/share", std::nullopt},
        {"//nas.local/share", std::nullopt},
        {"", std::nullopt},
        {"smb://host:44x5/share", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(SourceReference::credentialFreeURL(c.url), c.expected);
    }
}

TEST(SourceReference, EqualityComparesAllFourFieldsCanonically)
{
    const SourceReference base{"nas", "share:smb://nas/Caf\u00e9", "smb://nas/Caf\u00e9", "Clips"};
    SourceReference decomposed = base;
    decomposed.identity = "share:smb://nas/Cafe\u0301";
    decomposed.remountURL = "smb://nas/Cafe\u0301";
    EXPECT_EQ(base, decomposed);

    SourceReference noRemount = base;
    noRemount.remountURL.reset();
    EXPECT_NE(base, noRemount);
    SourceReference otherKind = base;
    otherKind.kind = "local";
    EXPECT_NE(base, otherKind);
    SourceReference otherSubfolder = base;
    otherSubfolder.subfolder = "Clips/2024";
    EXPECT_NE(base, otherSubfolder);
}

TEST(SourceReference, InspectsARealFolderAndFailsForAMissingOne)
{
    test::TempDir folder;
    const SourceReference reference = SourceReference::inspect(folder.path());
    EXPECT_TRUE(reference.identity.starts_with("local:") || reference.identity.starts_with("network:") ||
                reference.identity.starts_with("share:"));
    EXPECT_FALSE(reference.subfolder.starts_with('/'));
    // Whatever the volume, the folder's own name ends its path inside the volume.
    EXPECT_TRUE(reference.subfolder.ends_with(folder.path().filename().string()));
    EXPECT_THROW(SourceReference::inspect(folder / "missing"), std::filesystem::filesystem_error);
}

} // namespace
} // namespace quorv
