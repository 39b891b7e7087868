/*
 * Tests how a Catalogue decides whether a clip may be used and whether a cached file may be read
 * for it. Each test starts from rows written straight into the database, then asks the catalogue
 * about them. requireClip throws a coded error, canAccessClip gives the same verdict as a bool,
 * workingClip returns nothing for a refused clip, and requirePreparation compares a clip the
 * caller already holds with the current row. previewData runs the clip check first, then confines
 * the path, and also limits the file size.
 */
#include "QuorvCore/Catalogue/Catalogue.h"

#include "CatalogueFixture.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Support/FileError.h"
#include "QuorvCore/Support/LibraryWorkError.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quorv {
namespace {

using Code = ContentAccessError::Code;

// Clips on an available root R and an offline root OFF: ready clip A at revision 3, removed
// clip GONE at revision 4, clip MISSING whose file is unavailable, clip OFFLINE on OFF.
class ClipAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalogue_ = std::make_unique<Catalogue>(folder_.storage());
        folder_.pool()->write([](Connection& db) {
            test::seedRoot(db, "R");
            test::seedRoot(db, "OFF", false);
            test::seedClip(db, {.id = "A", .rootID = "R", .relativePath = "a.mov", .revision = 3});
            test::seedClip(db, {.id = "GONE", .rootID = "R", .relativePath = "gone.mov", .jobState = "removed",
                                .revision = 4, .available = false, .removed = true});
            // MISSING and OFFLINE name no revision, yet the case table asks for them at revision
            // 1, so it relies on that being the seeding default.
            test::seedClip(db, {.id = "MISSING", .rootID = "R", .relativePath = "m.mov", .available = false});
            test::seedClip(db, {.id = "OFFLINE", .rootID = "OFF", .relativePath = "o.mov"});
        });
    }

    void writeCacheFile(const std::string& relative, std::size_t size)
    {
        const std::filesystem::path path = folder_.storage() / relative;
        std::filesystem::create_directories(path.parent_path());
        // The unnamed stream closes at the end of the statement, so the bytes are on file before a
        // test reads them back.
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    }

    // Members are destroyed in reverse order, so the catalogue goes before the folder it was
    // opened on. Keep this order.
    test::CatalogueFolder folder_;
    std::unique_ptr<Catalogue> catalogue_;
};

TEST_F(ClipAccess, ClipCheckRefusesInOrder)
{
    struct Case {
        const char* id;
        std::optional<std::int64_t> revision;
        std::optional<Code> error;
    };
    // An absent revision skips the comparison; a given one must match exactly, so A at 3 refuses
    // both 2 and 4. GONE at 3 is both removed and out of date, and the removal is what gets
    // reported.
    const Case cases[] = {
        {"NOPE", std::nullopt, Code::unknownClip},
        {"NOPE", 1, Code::unknownClip},
        {"GONE", std::nullopt, Code::sourceRemoved},
        {"GONE", 4, Code::sourceRemoved},
        {"GONE", 3, Code::sourceRemoved},
        {"A", 2, Code::sourceChanged},
        {"A", 4, Code::sourceChanged},
        {"A", 3, std::nullopt},
        {"A", std::nullopt, std::nullopt},
        {"MISSING", 1, std::nullopt},
        {"OFFLINE", 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " at " + (c.revision ? std::to_string(*c.revision) : "any"));
        if (c.error) {
            try {
                catalogue_->requireClip(c.id, c.revision);
                ADD_FAILURE() << "no error";
            } catch (const ContentAccessError& error) {
                EXPECT_EQ(error.code(), *c.error);
            }
        } else {
            const Clip clip = catalogue_->requireClip(c.id, c.revision);
            EXPECT_EQ(clip.id, c.id);
        }
        EXPECT_EQ(catalogue_->canAccessClip(c.id, c.revision), !c.error);
    }
    // An offline root and an unavailable file both show up as a status, not as a refusal.
    EXPECT_EQ(catalogue_->requireClip("OFFLINE").status, "missing");
    EXPECT_EQ(catalogue_->requireClip("MISSING").status, "missing");
}

TEST_F(ClipAccess, WorkingClipAndPreparationCheck)
{
    EXPECT_EQ(catalogue_->workingClip("A")->revision, 3);
    EXPECT_TRUE(catalogue_->workingClip("OFFLINE"));
    EXPECT_FALSE(catalogue_->workingClip("GONE"));
    EXPECT_FALSE(catalogue_->workingClip("NOPE"));

    Clip claimed = catalogue_->requireClip("A");
    EXPECT_NO_THROW(catalogue_->requirePreparation(claimed));
    folder_.pool()->write([](Connection& db) { db.execute("UPDATE assets SET revision=4 WHERE id='A'"); });
    EXPECT_THROW(catalogue_->requirePreparation(claimed), ContentAccessError);
    // Reading the clip again brings the held revision up to 4. Without it the next check would
    // fail on the old revision and prove nothing about removal.
    claimed = catalogue_->requireClip("A");
    folder_.pool()->write([](Connection& db) { db.execute("UPDATE assets SET removed=1 WHERE id='A'"); });
    try {
        catalogue_->requirePreparation(claimed);
        ADD_FAILURE() << "a removed clip passed";
    } catch (const ContentAccessError& error) {
        // Removal counts as a change here, whereas requireClip reports sourceRemoved for a removed
        // clip.
        EXPECT_EQ(error.code(), Code::sourceChanged);
    }
}

TEST_F(ClipAccess, PreviewDataReadsUpToTheLimit)
{
    const auto limit = static_cast<std::size_t>(Catalogue::kCacheReadLimit);
    writeCacheFile("previews/A/r3/frame-00.jpg", limit);
    // One byte over the limit must be refused, while the file of exactly the limit is returned
    // whole.
    writeCacheFile("previews/A/r3/frame-01.jpg", limit + 1);
    writeCacheFile("shot-previews/S.jpg", 3);

    EXPECT_EQ(catalogue_->previewData("previews/A/r3/frame-00.jpg", "A", 3).size(), limit);
    // The path need not mention the clip: the check applies to the id and revision passed beside
    // it.
    EXPECT_EQ(catalogue_->previewData("shot-previews/S.jpg", "A", 3), (std::vector<std::uint8_t>{'x', 'x', 'x'}));
    try {
        catalogue_->previewData("previews/A/r3/frame-01.jpg", "A", 3);
        ADD_FAILURE() << "an oversized file was read";
    } catch (const LibraryWorkError& error) {
        EXPECT_EQ(error.code(), LibraryWorkError::Code::responseTooLarge);
    }
    // A missing file under a cache folder is the file system's error, not a confinement one.
    EXPECT_THROW(catalogue_->previewData("previews/A/r3/frame-02.jpg", "A", 3), std::filesystem::filesystem_error);
    EXPECT_THROW(catalogue_->previewData("previews/NONE/r1/frame-00.jpg", "A", 3), std::filesystem::filesystem_error);
    // The clip check comes first.
    EXPECT_THROW(catalogue_->previewData("previews/A/r3/frame-00.jpg", "A", 2), ContentAccessError);
    // This path would be refused for a valid clip too, so the error type shows that the clip is
    // judged before the path.
    EXPECT_THROW(catalogue_->previewData("catalogue.sqlite", "GONE", 4), ContentAccessError);
}

TEST_F(ClipAccess, PreviewDataIsConfinedToTheCacheFolders)
{
    writeCacheFile("previews/A/r3/frame-00.jpg", 4);
    writeCacheFile("mcp-settings.json", 4);
    std::filesystem::create_directories(folder_.storage() / "ranges");
    std::filesystem::create_symlink(folder_.storage() / "catalogue.sqlite", folder_.storage() / "ranges" / "db");
    std::filesystem::create_symlink(folder_.storage(), folder_.storage() / "ranges" / "up");
    // The three links lead to a file outside the cache folders, to the storage root, and to a
    // folder inside previews. Only the place finally reached decides whether a read is allowed.
    std::filesystem::create_symlink(folder_.storage() / "previews" / "A", folder_.storage() / "ranges" / "same");

    // Names a real cache file, but absolute paths are refused whatever they point to.
    const std::string absolute = (folder_.storage() / "previews/A/r3/frame-00.jpg").string();
    // Covers bare folder names, paths that climb out with "..", links that lead outside, a folder
    // name in the wrong case and one that merely starts like a cache folder.
    for (const std::string& refused :
         std::vector<std::string>{"", "/", "/etc/passwd", absolute, ".",
          "catalogue.sqlite", "mcp-settings.json", "previews", "previews/", "previews/.", "ranges//",
          "previews/../catalogue.sqlite", "previews/A/../../mcp-settings.json", "previews/missing/../../catalogue.sqlite",
          "shot-previews/../../../etc/passwd", "previews/A/../../ranges", "ranges/db", "ranges/up/catalogue.sqlite",
          "Previews/A/r3/frame-00.jpg", "previewsX/a"}) {
        SCOPED_TRACE(refused);
        try {
            catalogue_->previewData(refused, "A", 3);
            ADD_FAILURE() << "read";
        } catch (const FileError& error) {
            EXPECT_EQ(error.code(), FileError::Code::fileReadInvalidFileName);
        }
    }
    // Doubled slashes, "." and ".." are fine while the result stays inside. ranges/up reaches the
    // storage root, but going on into previews ends in a cache folder, unlike
    // ranges/up/catalogue.sqlite above.
    for (const char* accepted : {"previews/A/r3/frame-00.jpg", "previews//A/./r3/frame-00.jpg",
                                 "ranges/same/r3/frame-00.jpg", "previews/A/x/../r3/frame-00.jpg",
                                 "ranges/up/previews/A/r3/frame-00.jpg"}) {
        SCOPED_TRACE(accepted);
        EXPECT_EQ(catalogue_->previewData(accepted, "A", 3).size(), 4u);
    }
}

} // namespace
} // namespace quorv
