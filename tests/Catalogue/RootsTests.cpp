/*
 * Checks how library roots are registered, listed, marked available or offline, and moved to
 * another folder. Registration is tested with made-up paths, while connecting and relocating run
 * on real folders in a temporary directory, because those calls resolve the path on disk. Nearly
 * every step also reads the catalogue's generation counter before and after, to pin down which
 * calls count as a change. A refused call must leave both the stored roots and the counter as they
 * were.
 */
#include "QuorvCore/Catalogue/Catalogue.h"

#include "CatalogueFixture.h"
#include "QuorvCore/Catalogue/LibraryError.h"
#include "QuorvCore/SourceAccess/Bookmark.h"
#include "QuorvCore/SourceAccess/SourceReference.h"
#include "QuorvCore/Support/FileError.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quorv {
namespace {

// Builds a root from the path text alone, without touching the disk. Dropping the leading slash
// gives the path within the volume: "/media/Media" becomes "media/Media", and "/" becomes empty.
// The path must not be empty, or taking the substring throws. All roots made here share one source
// identity.
LibraryRoot localRoot(const std::string& id, const std::string& path)
{
    LibraryRoot root;
    root.id = id;
    root.path = path;
    root.name = std::filesystem::path(path).filename().string();
    root.sourceIdentity = "local:DISK";
    root.volumeRelativePath = path.substr(1);
    return root;
}

LibraryRoot shareRoot(const std::string& id, const std::string& path, const std::string& identity,
                      std::optional<std::string> subfolder)
{
    LibraryRoot root = localRoot(id, path);
    root.sourceType = "nas";
    root.sourceIdentity = identity;
    root.remountURL = identity.substr(6);
    root.volumeRelativePath = std::move(subfolder);
    return root;
}

TEST(Roots, RegistrationRefusesOverlapsAndReturnsTheSameRoot)
{
    const std::string share = "share:smb://nas/footage";
    // One root is stored first, then the candidate is registered. It is either added, recognised
    // as the stored root, or refused as overlapping.
    struct Case {
        const char* name;
        LibraryRoot stored;
        LibraryRoot candidate;
        enum { added, same, overlapping } outcome;
    };
    // Folders are compared by whole components: "Footage2" is not inside "Footage" although the
    // text begins alike. Roots on the same share are compared by subfolder, whatever their mount
    // paths, and there an empty or absent subfolder stands for the whole share. The last case
    // keeps a limit on this: a local candidate is added although the stored root has the same
    // identity and an empty subfolder.
    const Case cases[] = {
        {"folder inside", localRoot("S", "/media/Media"), localRoot("C", "/media/Media/Footage"), Case::overlapping},
        {"folder around", localRoot("S", "/media/Media/Footage"), localRoot("C", "/media/Media"), Case::overlapping},
        {"sibling sharing a prefix", localRoot("S", "/media/Media/Footage"), localRoot("C", "/media/Media/Footage2"),
         Case::added},
        {"the top folder", localRoot("S", "/media/Media"), localRoot("C", "/"), Case::overlapping},
        {"under the top folder", localRoot("S", "/"), localRoot("C", "/media/Media"), Case::overlapping},
        {"the same path", localRoot("S", "/media/Media"), localRoot("C", "/media/Media"), Case::same},
        {"same identity and subfolder elsewhere", localRoot("S", "/media/Media"),
         [] {
             // Mounted elsewhere, but given the identity and subfolder of the stored root, so it
             // must be recognised although the paths have nothing in common.
             LibraryRoot moved = localRoot("C", "/mnt/card");
             moved.volumeRelativePath = "media/Media";
             return moved;
         }(),
         Case::same},
        {"share subfolder inside", shareRoot("S", "/mnt/a", share, "Clips"),
         shareRoot("C", "/mnt/b", share, "Clips/2024"), Case::overlapping},
        {"share subfolder around", shareRoot("S", "/mnt/a", share, "Clips/2024"),
         shareRoot("C", "/mnt/b", share, "Clips"), Case::overlapping},
        {"share sibling sharing a prefix", shareRoot("S", "/mnt/a", share, "Clips"),
         shareRoot("C", "/mnt/b", share, "Clips2"), Case::added},
        {"share top as candidate", shareRoot("S", "/mnt/a", share, "Clips"), shareRoot("C", "/mnt/b", share, ""),
         Case::overlapping},
        {"share top stored", shareRoot("S", "/mnt/a", share, ""), shareRoot("C", "/mnt/b", share, "Clips"),
         Case::overlapping},
        {"share stored without subfolder", shareRoot("S", "/mnt/a", share, std::nullopt),
         shareRoot("C", "/mnt/b", share, "Clips"), Case::overlapping},
        {"another share", shareRoot("S", "/mnt/a", share, ""),
         shareRoot("C", "/mnt/b", "share:smb://nas/archive", "Clips"), Case::added},
        {"local candidate on the same identity", shareRoot("S", "/mnt/a", "local:DISK", ""),
         localRoot("C", "/mnt/b"), Case::added},
    };
    test::CatalogueFolder folder;
    Catalogue catalogue(folder.storage());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one catalogue, so the roots of the previous case are cleared first;
        // otherwise they could overlap with the next pair.
        folder.pool()->write([](Connection& db) { db.execute("DELETE FROM roots"); });
        EXPECT_EQ(catalogue.registerRoot(c.stored), c.stored);
        // Read after the stored root went in, so that only the candidate's effect on the counter
        // is measured.
        const std::int64_t generation = catalogue.generation();
        switch (c.outcome) {
        case Case::added:
            EXPECT_EQ(catalogue.registerRoot(c.candidate), c.candidate);
            EXPECT_EQ(catalogue.generation(), generation + 1);
            EXPECT_EQ(catalogue.roots().size(), 2u);
            break;
        case Case::same:
            // The caller gets the stored root back, with id "S", and not the candidate it passed
            // in.
            EXPECT_EQ(catalogue.registerRoot(c.candidate), c.stored);
            EXPECT_EQ(catalogue.generation(), generation);
            EXPECT_EQ(catalogue.roots().size(), 1u);
            break;
        case Case::overlapping:
            EXPECT_THROW(catalogue.registerRoot(c.candidate), LibraryError);
            EXPECT_EQ(catalogue.generation(), generation);
            // The refused candidate must leave no trace, and the stored root must be unchanged.
            EXPECT_EQ(catalogue.roots(), std::vector<LibraryRoot>{c.stored});
            break;
        }
    }
}

// Supplies real folders, one nested inside another, and a plain file for tests that connect paths
// on disk.
class RealFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir_ / "Footage" / "Day 1");
        std::filesystem::create_directories(dir_ / "Other");
        // The temporary stream closes at the end of the statement, leaving a one-byte file.
        std::ofstream(dir_ / "clip.mov") << "x";
    }

    test::TempDir dir_;
    test::CatalogueFolder folder_;
    // Built from the storage of the folder above, so it has to be declared after it.
    Catalogue catalogue_{folder_.storage()};
};

TEST_F(RealFolders, ConnectingAFolderOnceWhateverThePathSays)
{
    // The expected path is resolved as well, since the temporary directory may itself be reached
    // through a link.
    const std::filesystem::path footage = std::filesystem::canonical(dir_ / "Footage");
    const LibraryRoot root = catalogue_.addRoot(dir_ / "Other" / ".." / "Footage");
    EXPECT_EQ(root.path, footage.string());
    EXPECT_EQ(root.name, "Footage");
    EXPECT_EQ(root.id.size(), 36u);
    EXPECT_TRUE(root.available);
    EXPECT_EQ(root.connectionState, "connected");
    // The kind and identity depend on the machine running the test, so they are compared with a
    // direct inspection instead of fixed values.
    const SourceReference reference = SourceReference::inspect(footage);
    EXPECT_EQ(root.sourceType, reference.kind);
    EXPECT_EQ(root.sourceIdentity, reference.identity);
    EXPECT_EQ(root.volumeRelativePath, reference.subfolder);
    ASSERT_TRUE(root.bookmark);
    EXPECT_EQ(Bookmark::decode(*root.bookmark)->path, footage.string());
    EXPECT_EQ(catalogue_.roots(), std::vector<LibraryRoot>{root});

    const std::int64_t generation = catalogue_.generation();
    std::filesystem::create_directory_symlink(dir_ / "Footage", dir_ / "link");
    // A trailing slash, a link, and a link followed by a dot all lead to the same folder. Each
    // must return the root connected first, with its original id, and none may move the counter.
    for (const std::filesystem::path& again : {dir_ / "Footage" / "", dir_ / "link", dir_ / "link" / "."}) {
        SCOPED_TRACE(again.string());
        EXPECT_EQ(catalogue_.addRoot(again), root);
    }
    EXPECT_EQ(catalogue_.generation(), generation);
    EXPECT_THROW(catalogue_.addRoot(dir_ / "Footage" / "Day 1"), LibraryError);
}

TEST_F(RealFolders, OnlyExistingFoldersBecomeRoots)
{
    try {
        catalogue_.addRoot(dir_ / "clip.mov");
        ADD_FAILURE() << "a file became a root";
    } catch (const FileError& error) {
        // An existing file is refused with the project's own error and a code, while the missing
        // path below raises the standard library's exception. Callers have to expect both.
        EXPECT_EQ(error.code(), FileError::Code::fileReadNoSuchFile);
    }
    EXPECT_THROW(catalogue_.addRoot(dir_ / "missing"), std::filesystem::filesystem_error);
    EXPECT_TRUE(catalogue_.roots().empty());
    // The catalogue is new, so zero shows that neither failed attempt counted as a change.
    EXPECT_EQ(catalogue_.generation(), 0);
}

TEST_F(RealFolders, RootsAreListedInByteOrderOfNames)
{
    // Added in neither order, so the sorting must come from the listing. Capitals have lower byte
    // values than small letters, which puts "B" before "a". That "b" and "B" can both be
    // registered also shows that paths differ by case.
    for (const char* name : {"b", "B", "a", "A"})
        catalogue_.registerRoot(localRoot(name, std::string("/footage/") + name));
    std::vector<std::string> names;
    for (const LibraryRoot& root : catalogue_.roots())
        names.push_back(root.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "a", "b"}));
}

TEST_F(RealFolders, AvailabilityMovesTheCounterOnlyWhenTheFlagChanges)
{
    const LibraryRoot root = catalogue_.registerRoot(localRoot("R", "/footage/R"));
    // Reads the root again on each call, so every check sees what is stored at that moment. Taking
    // the first is enough, as there is only one.
    const auto stored = [&] { return catalogue_.roots().front(); };
    // Writes the state straight into the table, to set up a starting point without going through
    // the call under test.
    const auto setState = [&](const char* state) {
        folder_.pool()->write([&](Connection& db) { db.execute("UPDATE roots SET connectionState=?", state); });
    };
    struct Step {
        const char* name;
        const char* stateBefore;
        bool available;
        std::optional<std::string> path;
        int counterDelta;
        const char* stateAfter;
        const char* pathAfter;
    };
    // The steps build on one another: the path set in the second is still expected in the third,
    // where an absent path means keep the old one. State and path are rewritten even when the flag
    // stays the same; the counter moves only in the third and fifth steps, where the flag flips.
    const Step steps[] = {
        {"unchanged flag rewrites the state", "reconnecting", true, std::nullopt, 0, "connected", "/footage/R"},
        {"unchanged flag with a new path", "connected", true, "/footage/R2", 0, "connected", "/footage/R2"},
        {"going offline", "connected", false, std::nullopt, 1, "offline", "/footage/R2"},
        {"offline again elsewhere", "offline", false, "/footage/R3", 0, "offline", "/footage/R3"},
        {"back online", "offline", true, std::nullopt, 1, "connected", "/footage/R3"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        setState(step.stateBefore);
        const std::int64_t generation = catalogue_.generation();
        catalogue_.setAvailability(root.id, step.available, step.path);
        EXPECT_EQ(catalogue_.generation(), generation + step.counterDelta);
        EXPECT_EQ(stored().available, step.available);
        EXPECT_EQ(stored().connectionState, step.stateAfter);
        EXPECT_EQ(stored().path, step.pathAfter);
    }
    const std::int64_t generation = catalogue_.generation();
    // No root has this id, yet the counter still moves by one.
    catalogue_.setAvailability("NO-SUCH-ROOT", true, std::nullopt);
    EXPECT_EQ(catalogue_.generation(), generation + 1);
}

TEST_F(RealFolders, RelocationAlwaysMovesTheCounter)
{
    const LibraryRoot footage = catalogue_.addRoot(dir_ / "Footage");
    const LibraryRoot other = catalogue_.addRoot(dir_ / "Other");
    // Taken offline first, so that relocating to its present folder has a visible effect: it comes
    // back as available and connected.
    catalogue_.setAvailability(footage.id, false, std::nullopt);

    std::int64_t generation = catalogue_.generation();
    catalogue_.relocateRoot(footage.id, dir_ / "Footage");
    // The expected value is raised along with each successful call, so later checks start from the
    // right number.
    EXPECT_EQ(catalogue_.generation(), ++generation);
    // The list is ordered by name, so "Footage" comes before "Other" and is the first entry.
    LibraryRoot relocated = catalogue_.roots().front();
    EXPECT_TRUE(relocated.available);
    EXPECT_EQ(relocated.connectionState, "connected");

    // The new folder has the same last component, so the root keeps its name and its first place
    // in the list, which the checks below depend on.
    std::filesystem::create_directories(dir_ / "Moved" / "Footage");
    catalogue_.relocateRoot(footage.id, dir_ / "Moved" / "Footage");
    EXPECT_EQ(catalogue_.generation(), ++generation);
    relocated = catalogue_.roots().front();
    EXPECT_EQ(relocated.id, footage.id);
    EXPECT_EQ(relocated.name, "Footage");
    EXPECT_EQ(relocated.path, std::filesystem::canonical(dir_ / "Moved" / "Footage").string());
    EXPECT_EQ(relocated.volumeRelativePath, SourceReference::inspect(relocated.path).subfolder);
    // The bookmark has to follow the move too; one left over would still lead to the old folder.
    EXPECT_EQ(Bookmark::decode(*relocated.bookmark)->path, relocated.path);

    std::filesystem::create_directories(dir_ / "Other" / "Inside");
    // The other root's folder, a folder inside it and a folder around it are all refused, just as
    // in registration.
    for (const std::filesystem::path& refused : {dir_ / "Other", dir_ / "Other" / "Inside", dir_.path()}) {
        SCOPED_TRACE(refused.string());
        EXPECT_THROW(catalogue_.relocateRoot(footage.id, refused), LibraryError);
        EXPECT_EQ(catalogue_.roots().front().path, relocated.path);
        EXPECT_EQ(catalogue_.generation(), generation);
    }
    // Another root may still be pointed at its own folder; an unknown root id moves the
    // counter all the same.
    catalogue_.relocateRoot(other.id, dir_ / "Other");
    std::filesystem::create_directories(dir_ / "Elsewhere");
    catalogue_.relocateRoot("NO-SUCH-ROOT", dir_ / "Elsewhere");
    // Two calls have been made since the local value was last raised, and each moved the counter
    // by one.
    EXPECT_EQ(catalogue_.generation(), generation + 2);
}

} // namespace
} // namespace quorv
