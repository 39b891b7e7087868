// The stored folded text of every clip against the fold at query time, kept by every write
// that changes a path, a revision or a search text, its trigram index in step with it, and
// the refill when the stored folds were made by another fold version.
#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/Database/Connection.h"
#include "QuorvCore/Catalogue/Database/SearchWordIndex.h"
#include "QuorvCore/Records/MediaMetadata.h"
#include "QuorvCore/Support/Unicode.h"
#include "CatalogueFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorv {
namespace {

using test::CatalogueFolder;

// One seeded clip, whose id is "C" plus its index in kCases. An empty text means that the clip
// gets no details row.
struct FoldCase {
    const char* name;
    std::string path;
    std::string text;
};

std::string longText()
{
    std::string text;
    // size() counts bytes, so the text ends at 4096 bytes or a little over, by less than one
    // repetition. The literal is split after some escapes because \x takes in every hex digit that
    // follows: an E straight after \x9F would become part of the escape.
    while (text.size() < 4096)
        text += "Caf\xC3\xA9 \xEF\xAC\x81" "n STRA\xC3\x9F" "E \xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1\xCF\x82 ";
    return text;
}

// The order matters: tests name clips by index, as C0 to C7, and the folds are read back sorted by
// id. That matches the index only for single digits, since "C10" sorts before "C2", so the list
// can hold at most ten cases.
const std::vector<FoldCase> kCases = {
    {"accents", "\xC3\x89t\xC3\xA9/Caf\xC3\xA9.mov", "R\xC3\xA9sum\xC3\xA9 na\xC3\xAFve"},
    {"ligatures", "\xEF\xAC\x81le.mov", "\xEF\xAC\x80 \xEF\xAC\x82ow"},
    {"greek", "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x8A\xCE\x91\xCE\xA3.mov", "\xCE\xBF\xCE\xB4\xCF\x8C\xCF\x82"},
    {"turkish dotted i", "\xC4\xB0stanbul.mov", "D\xC4\xB0YARBAKIR \xC4\xB1\xC5\x9F\xC4\xB1k"},
    {"bad bytes", "bad\xFF\xFEname.mov", "text\xC3\x28with\x80 bad bytes"},
    {"replacement character", "\xEF\xBF\xBD.mov", "\xEF\xBF\xBD"},
    {"4 KB", "long.mov", longText()},
    {"no text", "plain/Only Path.MOV", ""},
};

class SearchFolds : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalogue_.emplace(folder_.storage());
        pool_ = folder_.pool();
        // The rows are written through the pool with no catalogue call, so the stored folds have
        // to follow plain SQL writes.
        pool_->write([](Connection& db) {
            test::seedRoot(db, "R");
            for (std::size_t i = 0; i < kCases.size(); ++i) {
                const std::string id = "C" + std::to_string(i);
                test::seedClip(db, {id, "R", kCases[i].path});
                if (!kCases[i].text.empty())
                    db.execute("INSERT INTO details(assetID,revision,json,searchText) VALUES(?,1,'{}',?)", id,
                               kCases[i].text);
            }
        });
    }

    // Each clip's stored fold, and the fold of its path and current text made now.
    std::vector<std::pair<std::string, std::string>> storedAndQueryTimeFolds()
    {
        // The left join keeps a clip that has no stored fold and shows it as "(none)", so it fails
        // the comparison instead of dropping out. Text counts only when its revision is the clip's
        // current one; otherwise the path and a single space are folded.
        return test::readFrom(*pool_, [](Connection& db) {
            return db.fetchAll(
                "SELECT s.folded AS stored, quorv_fold(a.relativePath || ' ' || COALESCE((SELECT searchText FROM "
                "details d WHERE d.assetID=a.id AND d.revision=a.revision),'')) AS now FROM assets a LEFT JOIN "
                "search_folds s ON s.assetID=a.id ORDER BY a.id",
                [](const Row& row) {
                    return std::pair(row.optional<std::string>("stored").value_or("(none)"),
                                     row.get<std::string>("now"));
                });
        });
    }

    void expectFoldsCurrent()
    {
        const auto folds = storedAndQueryTimeFolds();
        // Guards the indexing of kCases below, so a test that adds clips cannot use this check.
        ASSERT_EQ(folds.size(), kCases.size());
        for (std::size_t i = 0; i < folds.size(); ++i) {
            SCOPED_TRACE(kCases[i].name);
            EXPECT_EQ(folds[i].first, folds[i].second);
        }
        // The index holds exactly the stored folds (FTS5 compares it with its content).
        pool_->write([](Connection& db) {
            // FTS5 takes this command in the form of an insert and reports a mismatch as an error
            // of the statement.
            db.executeScript("INSERT INTO search_index(search_index) VALUES('integrity-check')");
        });
    }

    CatalogueFolder folder_;
    // Optional, so that a test can close the catalogue and open it again on the same folder.
    std::optional<Catalogue> catalogue_;
    std::unique_ptr<ConnectionPool> pool_;
};

TEST_F(SearchFolds, StoredFoldIsTheQueryTimeFoldThroughEveryChange)
{
    expectFoldsCurrent();
    {
        const auto folds = storedAndQueryTimeFolds();
        // Ties the SQL function to the C++ functions, for ordinary text and for a path and text
        // with invalid bytes, which are made valid before folding.
        EXPECT_EQ(folds[0].first, foldText(makeValidUTF8(kCases[0].path + " " + kCases[0].text)));
        EXPECT_EQ(folds[4].first, foldText(makeValidUTF8(kCases[4].path + " " + kCases[4].text)));
    }

    struct Change {
        const char* name;
        const char* sql;
    };
    // The changes run in order on one database, each on what the former left. C2 moves to revision
    // 2 while its text stays at 1, so its fold shrinks to the path; C7 starts without text and
    // gets its first.
    const std::vector<Change> changes = {
        {"rename", "UPDATE assets SET relativePath='Renamed/\xC3\x89" "CLAIR.mov' WHERE id='C0'"},
        {"path clash", "UPDATE assets SET relativePath=relativePath || '.missing-' || id WHERE id='C1'"},
        {"new revision leaves the old text behind", "UPDATE assets SET revision=2 WHERE id='C2'"},
        {"text of the new revision", "INSERT INTO details(assetID,revision,json,searchText) VALUES('C7',1,'{}','N\xC3\x89W')"},
        {"text replaced", "INSERT OR REPLACE INTO details(assetID,revision,json,searchText) VALUES('C3',1,'{}','x')"},
        {"text updated", "UPDATE details SET searchText='\xC3\x85ngstr\xC3\xB6m' WHERE assetID='C6'"},
        {"text deleted", "DELETE FROM details WHERE assetID='C5'"},
        {"retired", "UPDATE assets SET removed=1,revision=revision+1 WHERE id='C4'"},
        {"unrelated columns", "UPDATE assets SET favorite=1,notes='n',lastSeen='S2' WHERE id='C1'"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        pool_->write([&](Connection& db) { db.executeScript(change.sql); });
        expectFoldsCurrent();
    }
    MediaMetadata metadata;
    metadata.codec = "hevc";
    metadata.fields = {{"Camera", "Lens", "\xC3\x9C" "BERWEIT"}};
    // The clip is read afresh because the changes above renamed C0. One search word then comes
    // from its new path and the other from the saved metadata field, so the match needs both in a
    // single fold.
    catalogue_->saveMetadata(metadata, *catalogue_->clip("C0"));
    expectFoldsCurrent();
    EXPECT_EQ(catalogue_->searchCount("uberweit eclair", {}), 1);
}

TEST_F(SearchFolds, FoldsMadeByAnotherFoldVersionAreRefilledOnOpening)
{
    pool_->write([](Connection& db) {
        EXPECT_EQ(db.queryValue<std::string>("SELECT version FROM search_fold_state"), foldVersion());
        // The version and the folds are both falsified: the version is what should trigger the
        // refill, and the odd text shows whether it took place.
        db.execute("UPDATE search_fold_state SET version='icu 0.1'");
        db.execute("UPDATE search_folds SET folded='folded differently'");
    });
    // Finding every clip by the false text proves that the search reads the stored folds and does
    // not fold the paths again.
    EXPECT_EQ(catalogue_->searchCount("differently", {}), static_cast<std::int64_t>(kCases.size()));

    // Both are closed before the catalogue is constructed again, as it is the opening that
    // compares versions and refills.
    pool_.reset();
    catalogue_.reset();
    catalogue_.emplace(folder_.storage());
    pool_ = folder_.pool();
    expectFoldsCurrent();
    EXPECT_EQ(test::readFrom(*pool_, [](Connection& db) {
                  return db.queryValue<std::string>("SELECT version FROM search_fold_state");
              }),
              foldVersion());
    EXPECT_EQ(catalogue_->searchCount("differently", {}), 0);
    EXPECT_EQ(catalogue_->searchCount("istanbul", {}), 1);
}

// A search's term statistics are kept while the change counter stands still and read anew
// once a write has moved it.
TEST_F(SearchFolds, WordStatisticsFollowTheChangeCounter)
{
    // One object serves both calls below, so what it remembered from the first could leak into the
    // second.
    SearchWordStatistics statistics;
    const auto counts = [&] {
        return test::readFrom(*pool_, [&](Connection& db) {
            // The generation is read inside the same read as the counts, so the two belong
            // together.
            const std::int64_t generation = readGeneration(db);
            return std::pair(statistics.clipsHolding(db, generation, "zeb"), statistics.clipCount(db, generation));
        });
    };
    EXPECT_EQ(counts(), std::pair(std::int64_t{0}, static_cast<std::int64_t>(kCases.size())));

    // Two clips with "zeb" in their names take the counts from 0 of 8 to 2 of 10. The counter is
    // moved in the same write; without that step the statistics would be entitled to answer with
    // the old numbers.
    pool_->write([](Connection& db) {
        test::seedClip(db, {"Z1", "R", "zebra crossing.mov"});
        test::seedClip(db, {"Z2", "R", "ZEBRA.mov"});
        bumpGeneration(db);
    });
    EXPECT_EQ(counts(), std::pair(std::int64_t{2}, static_cast<std::int64_t>(kCases.size() + 2)));
}

} // namespace
} // namespace quorv
