/*
 * Tests title cleaning, collections and the edits made on single clips: membership, favourite and
 * notes. The tests write through the catalogue, then compare what it reads back with raw row
 * counts and direct SQL, so a row that is kept but hidden can be told from one that is gone.
 * Several also watch generation(), a counter that successful clip edits move and that creating,
 * renaming or removing a collection leaves alone. A hook that runs between an edit's clip check
 * and its write lets one test remove the clip at exactly that point.
 */
#include "OrganizationFixture.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Catalogue/DatabaseError.h"
#include "QuorvCore/Catalogue/OrganizationError.h"
#include "QuorvCore/Support/Unicode.h"

#include <gtest/gtest.h>

#include <thread>

namespace quorv {
namespace {

using test::errorCode;

// Repeats a whole byte sequence, which the count constructor of std::string cannot do because it
// takes a single char.
std::string repeat(std::string_view piece, std::size_t times)
{
    std::string text;
    for (std::size_t index = 0; index < times; ++index)
        text += piece;
    return text;
}

TEST(ValidTitle, TrimsAndCutsToGraphemes)
{
    // Two code points in three bytes, but one grapheme, so limits counted in bytes, code points
    // and graphemes give different results.
    const std::string eAcute = "e\u0301";                                    // e + combining acute
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467"; // joined emoji
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    // Trimming comes before cutting: otherwise the two leading spaces of the 250-letter title
    // would use up two places and leave 198 letters. In the combining mark case 199 letters plus
    // the accented one make 200 graphemes; a cut at 200 code points would keep the e and lose its
    // accent.
    const Case cases[] = {
        {"spaces and line breaks", " \t\n Dailies \r\n", "Dailies"},
        {"Unicode spaces and separators", "\u3000\u2028Rushes\u0085\u00A0", "Rushes"},
        {"inner space kept", "  Day  two  ", "Day  two"},
        {"250 letters with spaces", "  " + std::string(250, 'a') + "  ", std::string(200, 'a')},
        {"combining mark is one character", std::string(199, 'b') + eAcute + "zz", std::string(199, 'b') + eAcute},
        {"joined emoji are one character", repeat(family, 201), repeat(family, 200)},
        {"exactly 200 kept whole", repeat(eAcute, 200), repeat(eAcute, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string title = Catalogue::validTitle(c.input);
        EXPECT_EQ(title, c.expected);
        // Checks the limit on the result itself, apart from the expected strings. Shorter titles
        // are allowed, hence no equality.
        EXPECT_LE(graphemeCount(title), 200u);
    }
}

TEST(ValidTitle, RefusesBlankTitles)
{
    // The last entry holds an ideographic space and a paragraph separator: a title is blank when
    // trimming leaves nothing, not just when it lacks ASCII text.
    for (const char* blank : {"", " ", "\n\r\t", "\u3000\u2029"}) {
        SCOPED_TRACE(blank);
        EXPECT_EQ(errorCode<OrganizationError>([&] { Catalogue::validTitle(blank); }),
                  OrganizationError::Code::emptyTitle);
    }
}

TEST(OrganizationErrorText, EveryCaseHasItsSentence)
{
    using Code = OrganizationError::Code;
    // EXPECT_STREQ compares the characters, not the pointers, so a change of wording has to be
    // made here as well.
    EXPECT_STREQ(OrganizationError(Code::emptyTitle).what(), "Enter a name to save this item.");
    EXPECT_STREQ(OrganizationError(Code::unknownItem).what(), "This item is no longer in the catalogue.");
    EXPECT_STREQ(OrganizationError(Code::invalidRange).what(), "Choose a playable portion within this clip.");
    EXPECT_STREQ(OrganizationError(Code::invalidOrdering).what(),
                 "The sequence changed. Refresh it before moving this shot.");
}

class Collections : public test::OrganizationTest {
protected:
    void SetUp() override
    {
        // The override replaces the base set-up, so it is called explicitly before any clip is
        // added.
        OrganizationTest::SetUp();
        addClip("A", 10);
        addClip("B", 10);
        addClip("OFFLINE", 10, 1, "OFF");
    }
};

TEST_F(Collections, CreateRenameRemoveAndOrder)
{
    const std::string banana = catalogue_->createCollection("  banana\n");
    const std::string apple = catalogue_->createCollection("Apple");
    const std::string cherry = catalogue_->createCollection("Cherry");
    EXPECT_EQ(errorCode<OrganizationError>([&] { catalogue_->createCollection(" \n "); }),
              OrganizationError::Code::emptyTitle);
    // The blank title threw without leaving a row behind, so just the three valid collections
    // count.
    EXPECT_EQ(count("collections"), 3);

    auto names = [&] {
        std::vector<std::string> result;
        for (const LibraryCollection& collection : catalogue_->collections())
            result.push_back(collection.name);
        return result;
    };
    // The stored name is trimmed, and the order ignores case: by bytes, "banana" would come after
    // "Cherry".
    EXPECT_EQ(names(), (std::vector<std::string>{"Apple", "banana", "Cherry"}));

    catalogue_->renameCollection(apple, " date ");
    // The new name is trimmed as on creation, and the collection moves to its new place in the
    // order.
    EXPECT_EQ(names(), (std::vector<std::string>{"banana", "Cherry", "date"}));
    EXPECT_EQ(errorCode<OrganizationError>([&] { catalogue_->renameCollection(apple, "\t"); }),
              OrganizationError::Code::emptyTitle);
    // Renaming or removing an unknown id does nothing and throws nothing. The unchanged list below
    // also shows that the refused blank rename left "date" in place.
    catalogue_->renameCollection("NO-SUCH-ID", "Anything");
    catalogue_->removeCollection("NO-SUCH-ID");
    EXPECT_EQ(names(), (std::vector<std::string>{"banana", "Cherry", "date"}));

    catalogue_->removeCollection(cherry);
    EXPECT_EQ(names(), (std::vector<std::string>{"banana", "date"}));
    EXPECT_NE(banana, apple);
}

TEST_F(Collections, CountsAndMapsLeaveRemovedClipsOutButKeepTheirRows)
{
    const std::string picks = catalogue_->createCollection("Picks");
    const std::string other = catalogue_->createCollection("Other");
    catalogue_->setMembership("A", picks, true);
    catalogue_->setMembership("OFFLINE", picks, true);
    catalogue_->setMembership("B", other, true);
    // Makes four rows in all: A and OFFLINE in Picks, B and A in Other.
    catalogue_->setMembership("A", other, true);

    auto clipCounts = [&] {
        std::map<std::string, std::int64_t> counts;
        for (const LibraryCollection& collection : catalogue_->collections())
            counts[collection.name] = collection.clipCount;
        return counts;
    };
    EXPECT_EQ(clipCounts(), (std::map<std::string, std::int64_t>{{"Other", 2}, {"Picks", 2}}));
    EXPECT_EQ(catalogue_->memberships(), (std::map<std::string, std::set<std::string>>{
                                             {"A", {picks, other}}, {"B", {other}}, {"OFFLINE", {picks}}}));

    // Other drops from 2 to 1 and B leaves the map, yet all four rows remain: removed clips are
    // filtered out on reading, not deleted from their collections.
    removeClip("B");
    EXPECT_EQ(clipCounts(), (std::map<std::string, std::int64_t>{{"Other", 1}, {"Picks", 2}}));
    EXPECT_EQ(catalogue_->memberships(),
              (std::map<std::string, std::set<std::string>>{{"A", {picks, other}}, {"OFFLINE", {picks}}}));
    EXPECT_EQ(count("collection_members"), 4);

    // Removing a collection takes its memberships and unlinks its shotlists, nothing more.
    const std::string shotlist = catalogue_->createShotlist("Linked", other);
    catalogue_->removeCollection(other);
    EXPECT_EQ(catalogue_->memberships(),
              (std::map<std::string, std::set<std::string>>{{"A", {picks}}, {"OFFLINE", {picks}}}));
    // The checks below index the first element, so the test has to stop here if the list is empty.
    ASSERT_EQ(catalogue_->shotlists().size(), 1u);
    EXPECT_EQ(catalogue_->shotlists()[0].id, shotlist);
    EXPECT_FALSE(catalogue_->shotlists()[0].collectionID);
}

TEST_F(Collections, MembershipKeepsItsFirstTime)
{
    const std::string picks = catalogue_->createCollection("Picks");
    catalogue_->setMembership("A", picks, true);
    auto addedTime = [&] {
        std::optional<double> added;
        // Reads the column directly from the table, to compare the stored time itself.
        seed([&](Connection& db) {
            added = db.queryValue<double>("SELECT added FROM collection_members WHERE assetID='A'");
        });
        return added;
    };
    const std::optional<double> first = addedTime();
    // Two empty optionals compare equal, so without this stop the later comparison could pass with
    // no row at all.
    ASSERT_TRUE(first);
    // Lets the clock move on, so that a time written anew by the second call would differ from the
    // first.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    catalogue_->setMembership("A", picks, true);
    EXPECT_EQ(addedTime(), first);
    EXPECT_EQ(count("collection_members"), 1);
    catalogue_->setMembership("A", picks, false);
    EXPECT_EQ(count("collection_members"), 0);
}

TEST_F(Collections, FavouriteAndNotesAreStoredOnTheClip)
{
    catalogue_->setFavorite("OFFLINE", true);
    // Notes longer than 20,000 characters are cut without an error, so 5,000 of these are dropped.
    catalogue_->setClipNotes("OFFLINE", std::string(25'000, 'n'));
    const Clip clip = catalogue_->requireClip("OFFLINE");
    EXPECT_TRUE(clip.favorite);
    EXPECT_EQ(clip.notes, std::string(20'000, 'n'));
    catalogue_->setClipNotes("OFFLINE", "  kept as typed \n");
    // Unlike titles, notes keep their outer spaces and line breaks.
    EXPECT_EQ(catalogue_->requireClip("OFFLINE").notes, "  kept as typed \n");
    catalogue_->setFavorite("OFFLINE", false);
    EXPECT_FALSE(catalogue_->requireClip("OFFLINE").favorite);
}

TEST_F(Collections, ClipChecksComeFirst)
{
    // The collection exists, so the clip is the sole reason for the membership edit to fail.
    const std::string picks = catalogue_->createCollection("Picks");
    removeClip("B");
    using Code = ContentAccessError::Code;
    const std::function<void(const std::string&)> writes[] = {
        [&](const std::string& id) { catalogue_->setMembership(id, picks, true); },
        [&](const std::string& id) { catalogue_->setFavorite(id, true); },
        [&](const std::string& id) { catalogue_->setClipNotes(id, "note"); },
    };
    // Read after removeClip, so that whatever the removal does to the counter stays out of the
    // comparison.
    const std::int64_t before = catalogue_->generation();
    for (const auto& write : writes) {
        EXPECT_EQ(errorCode<ContentAccessError>([&] { write("NOPE"); }), Code::unknownClip);
        EXPECT_EQ(errorCode<ContentAccessError>([&] { write("B"); }), Code::sourceRemoved);
    }
    EXPECT_EQ(catalogue_->generation(), before);
    EXPECT_EQ(count("collection_members"), 0);
}

TEST_F(Collections, CounterRules)
{
    const std::string picks = catalogue_->createCollection("Picks");
    struct Case {
        const char* name;
        std::function<void()> operation;
        std::int64_t increment;
    };
    // The cases run in order and share state: the second "add membership" needs the first, and the
    // collection has to be removed last. Clip edits add 1 even when they change nothing, such as
    // setting the same favourite twice, while edits to a collection itself add 0.
    const Case cases[] = {
        {"create collection", [&] { catalogue_->createCollection("New"); }, 0},
        {"rename collection", [&] { catalogue_->renameCollection(picks, "Renamed"); }, 0},
        {"add membership", [&] { catalogue_->setMembership("A", picks, true); }, 1},
        {"add membership again", [&] { catalogue_->setMembership("A", picks, true); }, 1},
        {"remove membership", [&] { catalogue_->setMembership("A", picks, false); }, 1},
        {"remove absent membership", [&] { catalogue_->setMembership("A", picks, false); }, 1},
        {"remove membership of unknown collection", [&] { catalogue_->setMembership("A", "NOPE", false); }, 1},
        {"favourite", [&] { catalogue_->setFavorite("A", true); }, 1},
        {"same favourite again", [&] { catalogue_->setFavorite("A", true); }, 1},
        {"notes", [&] { catalogue_->setClipNotes("A", "n"); }, 1},
        {"same notes again", [&] { catalogue_->setClipNotes("A", "n"); }, 1},
        {"remove unknown collection", [&] { catalogue_->removeCollection("NOPE"); }, 0},
        {"remove collection", [&] { catalogue_->removeCollection(picks); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read afresh for each case, so the increment belongs to that operation alone.
        const std::int64_t before = catalogue_->generation();
        c.operation();
        EXPECT_EQ(catalogue_->generation(), before + c.increment);
    }
}

TEST_F(Collections, UnknownCollectionFailsOnTheForeignKeyWithoutChange)
{
    const std::int64_t before = catalogue_->generation();
    try {
        catalogue_->setMembership("A", "NO-SUCH-COLLECTION", true);
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& error) {
        // Adding to an unknown collection gets past the clip check and is stopped by the database
        // constraint. Removing from one, as in the counter cases, is accepted.
        EXPECT_EQ(error.code(), DatabaseError::Code::constraint);
    }
    // The failed write must leave no trace: neither a counter step nor a membership row.
    EXPECT_EQ(catalogue_->generation(), before);
    EXPECT_EQ(count("collection_members"), 0);
}

// The clip is removed by another writer after the clip check passed: the favourite changes no
// row but still moves the counter, the membership is refused without change.
TEST_F(Collections, ClipRemovedBetweenCheckAndWrite)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
        bool succeeds;
    };
    const std::string picks = catalogue_->createCollection("Picks");
    const Case cases[] = {
        {"favourite", [&](const std::string& id) { catalogue_->setFavorite(id, true); }, true},
        {"notes", [&](const std::string& id) { catalogue_->setClipNotes(id, "late"); }, true},
        {"membership", [&](const std::string& id) { catalogue_->setMembership(id, picks, true); }, false},
    };
    int clipNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hook removes the clip, so each case needs one of its own, LATE1 to LATE3.
        const std::string id = "LATE" + std::to_string(++clipNumber);
        addClip(id, 10);
        // Taken after addClip and before the hook is set, so the difference covers just the
        // removal and the edit.
        const std::int64_t before = catalogue_->generation();
        // The clip is removed (and the removal committed) after the edit's clip check passed,
        // before the edit's write.
        CatalogueTestHooks::pauseAfterClipEditCheck(*catalogue_, [&] {
            seed([&](Connection& db) { Catalogue::revoke({id}, db); });
        });
        std::optional<ContentAccessError> error;
        try {
            c.write(id);
        } catch (const ContentAccessError& thrown) {
            error = thrown;
        }
        // The hook refers to this iteration's id, so it is cleared before that string goes out of
        // scope and before another edit can trigger it.
        CatalogueTestHooks::pauseAfterClipEditCheck(*catalogue_, nullptr);
        EXPECT_EQ(error.has_value(), !c.succeeds);
        if (error) {
            EXPECT_EQ(error->code(), ContentAccessError::Code::sourceRemoved);
        }
        // The removal moves the counter by 1. A favourite or notes edit adds its own 1, making 2,
        // while the refused membership adds nothing.
        EXPECT_EQ(catalogue_->generation(), before + (c.succeeds ? 2 : 1));
        seed([&](Connection& db) {
            // Even the edits that report success must leave the removed clip's favourite and notes
            // at their initial values.
            EXPECT_EQ(db.queryValue<std::int64_t>("SELECT favorite FROM assets WHERE id=?", id), 0);
            EXPECT_EQ(db.queryValue<std::string>("SELECT notes FROM assets WHERE id=?", id), "");
        });
        EXPECT_EQ(count("collection_members"), 0);
    }
}

TEST_F(Collections, RecentClipsClampTheLimitAndOrderByAddedThenPath)
{
    addClip("c", 1);
    addClip("D", 1);
    // Sets the times by hand so that the ties are certain and do not depend on how fast the clips
    // were added.
    seed([](Connection& db) {
        db.execute("UPDATE assets SET added=100 WHERE id IN ('c','D')");
        db.execute("UPDATE assets SET added=50 WHERE id IN ('A','B','OFFLINE')");
    });
    removeClip("B");
    auto ids = [&](int limit) {
        std::vector<std::string> result;
        for (const Clip& clip : catalogue_->recentClips(limit))
            result.push_back(clip.id);
        return result;
    };
    // The newer pair comes first. Within a tie case is ignored, so c precedes D, which byte order
    // would reverse. Removed B is left out, while OFFLINE stays in.
    EXPECT_EQ(ids(10), (std::vector<std::string>{"c", "D", "A", "OFFLINE"}));
    // Zero and negative limits are raised to 1, so they give the single most recent clip rather
    // than an empty list or an error.
    EXPECT_EQ(ids(0), (std::vector<std::string>{"c"}));
    EXPECT_EQ(ids(-5), (std::vector<std::string>{"c"}));

    seed([](Connection& db) {
        for (int index = 0; index < 120; ++index)
            test::seedClip(db, {.id = "MANY" + std::to_string(index), .rootID = "R",
                          .relativePath = "many/" + std::to_string(index) + ".mov"});
    });
    // With 120 more clips there are 124 that are not removed, so the 100 returned comes from the
    // upper bound on the limit and not from a lack of clips.
    EXPECT_EQ(catalogue_->recentClips(500).size(), 100u);
}

} // namespace
} // namespace quorv
