#include "QuorvCore/SourceAccess/SourceReference.h"

#include "QuorvCore/Records/LibraryRoot.h"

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

TEST(SourceReference, MatchesAStoredRoot)
{
    const SourceReference candidate{"nas", "share:smb://nas/footage", "smb://nas/footage", "Clips/2024"};
    const auto root = [](std::string type, std::optional<std::string> identity, std::optional<std::string> subfolder,
                         std::optional<std::string> remount = std::nullopt) {
        LibraryRoot stored;
        stored.sourceType = std::move(type);
        stored.sourceIdentity = std::move(identity);
        stored.volumeRelativePath = std::move(subfolder);
        stored.remountURL = std::move(remount);
        return stored;
    };
    struct Case {
        const char* name;
        LibraryRoot root;
        bool matches;
    };
    const Case cases[] = {
        {"legacy root", root("local", std::nullopt, std::nullopt), true},
        {"same folder", root("nas", "share:smb://nas/footage", "Clips/2024", "smb://nas/footage"), true},
        {"other remount address", root("nas", "share:smb://nas/footage", "Clips/2024", "smb://other/x"), true},
        {"no subfolder stored", root("nas", "share:smb://nas/footage", std::nullopt), false},
        {"other subfolder", root("nas", "share:smb://nas/footage", "Clips"), false},
        {"other identity", root("nas", "share:smb://nas/archive", "Clips/2024"), false},
        {"other kind", root("local", "share:smb://nas/footage", "Clips/2024"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(candidate.matches(c.root), c.matches);
    }
    // Canonically equivalent texts match.
    const SourceReference composed{"local", "local:/media/Caf\u00e9", std::nullopt, "Caf\u00e9"};
    EXPECT_TRUE(composed.matches(root("local", "local:/media/Cafe\u0301", "Cafe\u0301")));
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
