// The search condition builder and the metadata search over a real catalogue file: the SQL
// and typed arguments of every filter, word matching in the stored folded text, file-type escaping,
// folder prefixes, statuses, orders and page clamps.
#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/Database/Connection.h"
#include "Catalogue/CatalogueFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace quorv {
namespace {

using Arguments = std::vector<SearchArgument>;

// The words the index does not narrow, compared on one read of the clip's fold.
std::string comparedWordsFragment(int words)
{
    // Starts with one comparison, so the count must be at least 1. Two words give "(SELECT
    // instr(s.folded,?)>0 AND instr(s.folded,?)>0 FROM ...)".
    std::string comparisons = "instr(s.folded,?)>0";
    for (int word = 1; word < words; ++word)
        comparisons += " AND instr(s.folded,?)>0";
    // A clip without a row in search_folds makes the subquery NULL, which does not count as true,
    // so it is not found.
    return "(SELECT " + comparisons + " FROM search_folds s WHERE s.assetID=a.id)";
}

// Takes two arguments for each word: first the quoted form for MATCH, then the plain word for the
// exact comparison.
const std::string kIndexFragment = "a.id IN (SELECT s.assetID FROM search_folds s WHERE s.id IN (SELECT rowid FROM "
                                   "search_index WHERE search_index MATCH ?) AND instr(s.folded,?)>0)";

TEST(SearchConditions, EachFilterAddsItsFragmentAndTypedArguments)
{
    struct Case {
        const char* name;
        std::function<void(SearchFilters&)> set;
        std::string query;
        std::string fragments; // after "a.removed=0"
        Arguments arguments;
    };
    // An empty directory means no filter, but an empty codec is a filter of its own, and an
    // unknown orientation such as "vertical" adds nothing. A directory matches itself or whatever
    // begins with "Trips/", so "Trips2024" stays out. In a file type the backslash, the percent
    // sign and the underscore each get a backslash after lowercasing, so A\%_b becomes %.a\\\%\_b.
    // Words are folded to lower case without accents, and the no-break and the ideographic space
    // separate them too.
    const std::vector<Case> cases = {
        {"nothing", [](SearchFilters&) {}, "", "", {}},
        {"blank query", [](SearchFilters&) {}, " \t \n", "", {}},
        {"root", [](SearchFilters& f) { f.rootID = "R1"; }, "", " AND a.rootID=?", {std::string("R1")}},
        {"collection", [](SearchFilters& f) { f.collectionID = "C1"; }, "",
         " AND EXISTS(SELECT 1 FROM collection_members m WHERE m.assetID=a.id AND m.collectionID=?)",
         {std::string("C1")}},
        {"favourites", [](SearchFilters& f) { f.favoritesOnly = true; }, "", " AND a.favorite=1", {}},
        {"favourites false", [](SearchFilters& f) { f.favoritesOnly = false; }, "", "", {}},
        {"directory", [](SearchFilters& f) { f.directory = "Trips"; }, "",
         " AND (a.directory=? OR instr(a.directory,?)=1)", {std::string("Trips"), std::string("Trips/")}},
        {"empty directory", [](SearchFilters& f) { f.directory = ""; }, "", "", {}},
        {"codec", [](SearchFilters& f) { f.codec = "HEVC"; }, "", " AND a.codec=? COLLATE NOCASE",
         {std::string("HEVC")}},
        {"empty codec", [](SearchFilters& f) { f.codec = ""; }, "", " AND a.codec=? COLLATE NOCASE",
         {std::string("")}},
        {"file type", [](SearchFilters& f) { f.fileType = "MOV"; }, "",
         " AND lower(a.relativePath) LIKE ? ESCAPE '\\'", {std::string("%.mov")}},
        {"file type escapes", [](SearchFilters& f) { f.fileType = "A\\%_b"; }, "",
         " AND lower(a.relativePath) LIKE ? ESCAPE '\\'", {std::string("%.a\\\\\\%\\_b")}},
        {"status issues", [](SearchFilters& f) { f.status = "issues"; }, "",
         " AND (a.available=0 OR r.available=0 OR j.state='failed')", {}},
        {"status missing", [](SearchFilters& f) { f.status = "missing"; }, "",
         " AND (CASE WHEN a.available=0 OR r.available=0 THEN 'missing' ELSE j.state END)=?",
         {std::string("missing")}},
        {"portrait", [](SearchFilters& f) { f.orientation = "portrait"; }, "", " AND a.height>a.width AND a.width>0",
         {}},
        {"landscape", [](SearchFilters& f) { f.orientation = "landscape"; }, "",
         " AND a.width>a.height AND a.height>0", {}},
        {"square", [](SearchFilters& f) { f.orientation = "square"; }, "", " AND a.width=a.height AND a.width>0", {}},
        {"vertical", [](SearchFilters& f) { f.orientation = "vertical"; }, "", "", {}},
        {"durations", [](SearchFilters& f) { f.minimumDuration = 2; f.maximumDuration = 9.5; }, "",
         " AND a.duration>=? AND a.duration<=?", {2.0, 9.5}},
        {"long edge", [](SearchFilters& f) { f.minimumLongEdge = 1920; }, "", " AND MAX(a.width,a.height)>=?",
         {std::int64_t{1920}}},
        {"dates", [](SearchFilters& f) { f.dateFrom = 100; f.dateTo = 200; }, "",
         " AND COALESCE(a.captured,a.modified)>=? AND COALESCE(a.captured,a.modified)<=?", {100.0, 200.0}},
        {"words", [](SearchFilters&) {}, " Beach  SUNSET ", " AND " + comparedWordsFragment(2),
         {std::string("beach"), std::string("sunset")}},
        {"unicode spaces", [](SearchFilters&) {}, "Caf\xC3\xA9\xC2\xA0" "Plage\xE3\x80\x80" "x",
         " AND " + comparedWordsFragment(3),
         {std::string("cafe"), std::string("plage"), std::string("x")}},
        {"every filter in order",
         [](SearchFilters& f) {
             // Set in another order than the expected text, since the builder fixes the order of
             // the fragments. The words of the query come last.
             f.dateTo = 5;
             f.rootID = "R";
             f.status = "ready";
             f.favoritesOnly = true;
             f.minimumLongEdge = 720;
         },
         "w",
         " AND a.rootID=? AND a.favorite=1 AND (CASE WHEN a.available=0 OR r.available=0 THEN 'missing' ELSE "
         "j.state END)=? AND MAX(a.width,a.height)>=? AND COALESCE(a.captured,a.modified)<=? AND " +
             comparedWordsFragment(1),
         {std::string("R"), std::string("ready"), std::int64_t{720}, 5.0, std::string("w")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchFilters filters;
        c.set(filters);
        const SearchCondition condition = Catalogue::conditions(filters, c.query);
        // The condition on removed clips is there even without a filter or a query.
        EXPECT_EQ(condition.text, "a.removed=0" + c.fragments);
        // The arguments must follow the order of the question marks in the text. Long edges are
        // expected as 64-bit integers, durations and dates as doubles.
        EXPECT_EQ(condition.arguments, c.arguments);
    }
}

// An indexed word is narrowed by the index (as one quoted string, its quotes doubled) and
// still compared exactly; the other words, wherever they stand, are compared only, together.
TEST(SearchConditions, IndexedWordsAreNarrowedThenComparedExactly)
{
    // The third argument lists the words the index may narrow. "unused" does not occur in the
    // query and so adds neither text nor arguments.
    const SearchCondition condition =
        Catalogue::conditions({}, "to Beach say\"hi\" it", {"beach", "say\"hi\"", "unused"});
    // The two indexed words come first, in query order, although "to" stands before them in the
    // query. "to" and "it" then share one subquery.
    EXPECT_EQ(condition.text,
              "a.removed=0 AND " + kIndexFragment + " AND " + kIndexFragment + " AND " + comparedWordsFragment(2));
    // Two arguments for each indexed word and one for each of the others make six. For MATCH,
    // say"hi" is put in quotes and its own quotes are doubled, while the exact comparison takes it
    // as it is.
    EXPECT_EQ(condition.arguments, (Arguments{std::string("\"beach\""), std::string("beach"),
                                              std::string("\"say\"\"hi\"\"\""), std::string("say\"hi\""),
                                              std::string("to"), std::string("it")}));
}

// One catalogue with a clip per interesting shape; each case lists the ids it must find.
class MetadataSearch : public ::testing::Test {
protected:
    // Opens the catalogue first and then seeds it through a separate pool. Most clips differ from
    // the seeded defaults in one or two columns, and the expected ids below depend on those
    // defaults, so a changed or added clip can affect many cases at once.
    void SetUp() override
    {
        catalogue_.emplace(folder_.storage());
        pool_ = folder_.pool();
        pool_->write([](Connection& db) {
            test::seedRoot(db, "R1");
            // This root is offline, so its clip A10 counts as missing although the clip's own row
            // is available.
            test::seedRoot(db, "R2", false);
            const auto clip = [&](const std::string& id, const std::string& root, const std::string& path,
                                  const std::string& state = "ready") {
                test::seedClip(db, {id, root, path, state});
                // The directory is what stands before the last slash: "Trips/2024" for A03, and
                // empty for a file at the root's top level.
                const auto slash = path.rfind('/');
                db.execute("UPDATE assets SET directory=? WHERE id=?",
                           slash == std::string::npos ? std::string() : path.substr(0, slash), id);
            };
            // The upper-case extension checks that file types match in any case.
            clip("A01", "R1", "Trips/clip.MOV");
            clip("A02", "R1", "a.mov");
            clip("A03", "R1", "Trips/2024/movie.mp4");
            // Shares its first letters with the folder "Trips" without lying in it. Its extension
            // m4v would also match "m_v" if the underscore worked as a wildcard.
            clip("A04", "R1", "Trips2024/other.m4v");
            clip("A05", "R1", "odd.m_v");
            // The accented letter is one code point here and a plain e with a combining accent in
            // A07. Both must fold to "cafe".
            clip("A06", "R1", "Caf\xC3\xA9 NFC.mov");
            clip("A07", "R1", "Cafe\xCC\x81 NFD.mov");
            clip("A08", "R1", "plain cafe.mov");
            clip("A09", "R1", "failed.mov", "failed");
            clip("A10", "R2", "offline root.mov");
            clip("A11", "R1", "gone.mov");
            clip("A12", "R1", "removed beach.mov");
            clip("A13", "R1", "described.mov");
            db.execute("UPDATE assets SET available=0 WHERE id='A11'");
            // The clip keeps "beach" in its path, so only the removed mark keeps it out of that
            // search.
            db.execute("UPDATE assets SET removed=1 WHERE id='A12'");
            db.execute("UPDATE assets SET width=1080,height=1920,codec='hevc' WHERE id='A01'");
            // Taller than wide by the numbers, but a width of 0 means no usable size, so it must
            // not count as portrait. A03, with both at 0, must likewise not count as square.
            db.execute("UPDATE assets SET width=0,height=480 WHERE id='A02'");
            db.execute("UPDATE assets SET width=0,height=0 WHERE id='A03'");
            // The durations 30 here and 5 in the next line are the two ends of the range searched
            // below, which must both be included.
            db.execute("UPDATE assets SET width=720,height=720,duration=30 WHERE id='A04'");
            db.execute("UPDATE assets SET width=3840,height=2160,duration=5,favorite=1 WHERE id='A05'");
            // Only these two clips get a capture date; the date filter and the newest-first order
            // use the modification time for the others.
            db.execute("UPDATE assets SET captured=1000 WHERE id IN ('A06','A07')");
            db.execute("UPDATE assets SET modified=2000 WHERE id='A08'");
            // Search text of the current revision, and a stale row of an older one.
            db.execute("INSERT INTO details(assetID,revision,json,searchText) VALUES('A13',1,'{}','beach at sunset "
                       "caf\xC3\xA9')");
            // Revision 0 is older than the clip's own, so this text must not make A09 a match for
            // "beach".
            db.execute("INSERT INTO details(assetID,revision,json,searchText) VALUES('A09',0,'{}','beach')");
            db.execute("INSERT INTO collections(id,name,created) VALUES('C1','Picks',0)");
            // A12 is a member although it is removed, which shows that the collection filter does
            // not bring it back.
            db.execute("INSERT INTO collection_members(collectionID,assetID,added) VALUES('C1','A02',0),('C1','A12',0)");
        });
    }

    // Returns the ids in the order of the search, with a default page large enough for all the
    // clips seeded in SetUp.
    std::vector<std::string> ids(std::string_view query, const SearchFilters& filters, bool newestFirst = false,
                                 std::int64_t limit = 100, std::int64_t offset = 0) const
    {
        std::vector<std::string> found;
        for (const Clip& clip : catalogue_->search(query, filters, newestFirst, limit, offset))
            found.push_back(clip.id);
        return found;
    }

    // Declared first and so destroyed last, after the catalogue and the pool that use the folder.
    test::CatalogueFolder folder_;
    std::optional<Catalogue> catalogue_;
    std::unique_ptr<ConnectionPool> pool_;
};

TEST_F(MetadataSearch, FindsExactlyTheMatchingLiveClipsAndCountsThem)
{
    struct Case {
        const char* name;
        std::function<void(SearchFilters&)> set;
        std::string query;
        std::vector<std::string> expected;
    };
    // A few results combine several rows. "cafe" finds three paths and also A13, whose search text
    // holds the accented word. "issues" joins the failed job of A09, the offline root of A10 and
    // the unavailable file A11, while "missing" leaves A09 out. A long edge of 1920 takes A01 by
    // its height. "cafe nfd" needs both words, which only A07 has.
    const std::vector<Case> cases = {
        {"accented query finds plain and decomposed", [](SearchFilters&) {}, "Caf\xC3\xA9",
         {"A06", "A07", "A08", "A13"}},
        {"plain query finds accented", [](SearchFilters&) {}, "CAFE", {"A06", "A07", "A08", "A13"}},
        {"words in any order, all required", [](SearchFilters&) {}, "sunset BEACH", {"A13"}},
        {"stale details are not searched, removed never found", [](SearchFilters&) {}, "beach", {"A13"}},
        {"file type in any case", [](SearchFilters& f) { f.fileType = "MOV"; }, "", {"A01", "A02", "A06", "A07", "A08", "A09", "A10", "A11", "A13"}},
        {"underscore is literal", [](SearchFilters& f) { f.fileType = "m_v"; }, "", {"A05"}},
        {"folder and below, not a prefix", [](SearchFilters& f) { f.directory = "Trips"; }, "", {"A01", "A03"}},
        {"issues", [](SearchFilters& f) { f.status = "issues"; }, "", {"A09", "A10", "A11"}},
        {"missing", [](SearchFilters& f) { f.status = "missing"; }, "", {"A10", "A11"}},
        {"removed is no status", [](SearchFilters& f) { f.status = "removed"; }, "", {}},
        {"portrait needs a width", [](SearchFilters& f) { f.orientation = "portrait"; }, "", {"A01"}},
        {"square needs a width", [](SearchFilters& f) { f.orientation = "square"; }, "", {"A04"}},
        {"landscape", [](SearchFilters& f) { f.orientation = "landscape"; }, "", {"A05"}},
        {"codec without case", [](SearchFilters& f) { f.codec = "HEVC"; }, "", {"A01"}},
        {"duration range", [](SearchFilters& f) { f.minimumDuration = 5; f.maximumDuration = 30; }, "", {"A04", "A05"}},
        {"long edge", [](SearchFilters& f) { f.minimumLongEdge = 1920; }, "", {"A01", "A05"}},
        {"capture date before modification", [](SearchFilters& f) { f.dateFrom = 999; f.dateTo = 1000; }, "", {"A06", "A07"}},
        {"favourites", [](SearchFilters& f) { f.favoritesOnly = true; }, "", {"A05"}},
        {"collection keeps removed out", [](SearchFilters& f) { f.collectionID = "C1"; }, "", {"A02"}},
        {"root", [](SearchFilters& f) { f.rootID = "R2"; }, "", {"A10"}},
        {"filters and words together", [](SearchFilters& f) { f.fileType = "mov"; f.status = "ready"; }, "cafe nfd", {"A07"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchFilters filters;
        c.set(filters);
        std::vector<std::string> found = ids(c.query, filters);
        // Only the set of clips matters in this test; the order is checked on its own further
        // down.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.expected);
        // The count is worked out apart from the paged search, and the two must agree for every
        // combination of filters and words.
        EXPECT_EQ(catalogue_->searchCount(c.query, filters), static_cast<std::int64_t>(c.expected.size()));
    }
}

TEST_F(MetadataSearch, OrdersByPathOrByNewestWithClipIdTies)
{
    SearchFilters mov;
    mov.fileType = "mov";
    // Leaves six clips: A09 has failed, A10 and A11 are missing, and A12 is removed.
    mov.status = "ready";
    // Path order ignores ASCII case but not accents: "a.mov", "Cafe\u0301", "Caf\u00E9", "described".
    EXPECT_EQ(ids("", mov), (std::vector<std::string>{"A02", "A07", "A06", "A13", "A08", "A01"}));
    // Newest first: A08 modified at 2000; A06/A07 captured at 1000 (ties by id) although
    // their files were modified later; the rest modified at 5.5, by id.
    pool_->write([](Connection& db) { db.execute("UPDATE assets SET modified=1500 WHERE id IN ('A06','A07')"); });
    // A08 has no capture date, so its modification time of 2000 puts it first.
    EXPECT_EQ(ids("", mov, true), (std::vector<std::string>{"A08", "A06", "A07", "A01", "A02", "A13"}));
    SearchFilters nothing;
    // The offset of 1 skips A08, and the two clips sharing the date 1000 fill the page in id
    // order.
    EXPECT_EQ(ids("", nothing, true, 2, 1), (std::vector<std::string>{"A06", "A07"}));
}

TEST_F(MetadataSearch, PageBoundsAreClampedNotRefused)
{
    const SearchFilters all;
    // Limits of 0 and below are raised to 1, so the page still holds a clip.
    EXPECT_EQ(ids("", all, false, 0, 0).size(), 1u);
    EXPECT_EQ(ids("", all, false, -3, 0).size(), 1u);
    // A negative offset reads from the start.
    EXPECT_EQ(ids("", all, false, 100, -5), ids("", all, false, 100, 0));
    // An offset past the last clip is not pulled back and gives an empty page.
    EXPECT_TRUE(ids("", all, false, 100, 1'000).empty());

    pool_->write([](Connection& db) {
        // One clip more than the largest page, so that the cap and the full count differ. The word
        // "bulk" is found in their paths and in none of the clips seeded before.
        for (int i = 0; i < 10'001; ++i)
            test::seedClip(db, {"B" + std::to_string(i), "R1", "bulk/" + std::to_string(i) + ".mov"});
    });
    // The requested 50,000 is cut to 10,000, while the count in the next line is not limited and
    // reports all 10,001.
    EXPECT_EQ(ids("bulk", all, false, 50'000).size(), 10'000u);
    EXPECT_EQ(catalogue_->searchCount("bulk", all), 10'001);
}

} // namespace
} // namespace quorv
