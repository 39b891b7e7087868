/*
 * Exercises shotlists through the catalogue: adding, replacing, ordering, annotating and removing
 * shots, and editing the lists themselves. Tests edit through catalogue_ and compare what shots()
 * and shotlists() return with the stored rows and the copied still files, since a stored row can
 * hold a still path that the listing hides. addShot carries most of the rules: it checks the range
 * and the frame, picks a place or an existing shot to replace, and copies a still. Refusals are
 * told apart by error type and code, and several tests then check that rows and files are
 * unchanged.
 */
#include "OrganizationFixture.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Catalogue/DatabaseError.h"
#include "QuorvCore/Catalogue/LibraryError.h"
#include "QuorvCore/Catalogue/OrganizationError.h"
#include "QuorvCore/Support/FileError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace quorv {
namespace {

using test::errorCode;
using Code = OrganizationError::Code;

// Clip A (10 s, revision 2) with stills at 0, 4 and 6 s; clip NOSTILL (5 s) without stills;
// clip ZERO whose duration is not known yet.
class Shotlists : public test::OrganizationTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the calls below work on what it prepares.
        OrganizationTest::SetUp();
        addClip("A", 10, 2);
        addClip("NOSTILL", 5);
        addClip("ZERO", 0);
        // The arguments after the clip are ordinal and time, so stills_[i] has ordinal i; the
        // tests rely on that index.
        stills_ = {addStill("A", 0, 0), addStill("A", 1, 4), addStill("A", 2, 6)};
        list_ = catalogue_->createShotlist("Cut", std::nullopt);
    }

    // Adds two seconds of clip A, by default from 1 to 3 s, with no frame given, so the nearest
    // still is copied. Without a shot to go before, it lands at the end.
    std::string addClipShot(double start = 1, const std::optional<std::string>& before = std::nullopt)
    {
        return catalogue_->addShot(list_, "A", start, 2, before, std::nullopt, "", std::nullopt);
    }

    // Uses the public listing, so it checks the order callers see and not the stored positions.
    std::vector<std::string> orderedIDs()
    {
        std::vector<std::string> ids;
        for (const ShotEntry& shot : catalogue_->shots(list_))
            ids.push_back(shot.id);
        return ids;
    }

    std::vector<PreviewFrame> stills_;
    std::string list_;
};

TEST_F(Shotlists, PositionsStayDenseThroughEveryEdit)
{
    const std::string first = addClipShot();
    EXPECT_EQ(orderedIDs(), (std::vector<std::string>{first}));
    std::vector<std::string> ids{first};
    for (int index = 1; index < 5; ++index)
        ids.push_back(addClipShot());
    // Positions start at 0: five shots hold 0 to 4, so the sixth gets 5.
    const std::string appended = addClipShot();
    EXPECT_EQ(storedShots(list_).back().position, 5);
    EXPECT_EQ(storedShots(list_).back().id, appended);
    catalogue_->removeShot(appended);

    // Insert before position 2: the former 2, 3, 4 move to 3, 4, 5.
    const std::string inserted = addClipShot(1, ids[2]);
    EXPECT_EQ(orderedIDs(), (std::vector<std::string>{ids[0], ids[1], inserted, ids[2], ids[3], ids[4]}));

    // Remove position 1: the gap closes.
    catalogue_->removeShot(ids[1]);
    EXPECT_EQ(orderedIDs(), (std::vector<std::string>{ids[0], inserted, ids[2], ids[3], ids[4]}));

    const std::vector<std::string> reordered{ids[4], ids[0], ids[3], inserted, ids[2]};
    catalogue_->reorderShots(list_, reordered);
    EXPECT_EQ(orderedIDs(), reordered);

    // The order of ids would look right even with gaps, so the stored numbers are also checked to
    // run from 0 to 4.
    std::int64_t expected = 0;
    for (const ShotEntry& shot : storedShots(list_))
        EXPECT_EQ(shot.position, expected++);
}

TEST_F(Shotlists, ReorderNeedsExactlyTheStoredSet)
{
    // Braces evaluate their elements from left to right, so ids follows the order in which the
    // shots were added.
    const std::vector<std::string> ids{addClipShot(), addClipShot(), addClipShot()};
    // Comparing lengths is not enough: two of these have the right length of three, one with a
    // repeated id and one with a foreign id. After each refusal the old order must still stand.
    const std::vector<std::vector<std::string>> refused = {
        {ids[0], ids[1]},
        {ids[0], ids[1], ids[2], "EXTRA"},
        {ids[0], ids[1], ids[1]},
        {ids[0], ids[1], "OTHER"},
        {},
    };
    for (const auto& order : refused) {
        SCOPED_TRACE(order.size());
        EXPECT_EQ(errorCode<OrganizationError>([&] { catalogue_->reorderShots(list_, order); }),
                  Code::invalidOrdering);
        EXPECT_EQ(orderedIDs(), ids);
    }
    // An empty order is right for an empty list, though it was refused above for a list with
    // shots.
    const std::string empty = catalogue_->createShotlist("Empty", std::nullopt);
    catalogue_->reorderShots(empty, {});
}

TEST_F(Shotlists, ReplaceKeepsPlaceRoleAndNotes)
{
    const std::string first = addClipShot();
    const std::string second = addClipShot();
    catalogue_->annotateShot(second, "Hero", "Wide first");
    // Both a shot to go before and a shot to replace are given, and replacing wins: the shot keeps
    // its id and position 1 instead of moving ahead of the first. The role passed here is dropped
    // in favour of the stored one.
    EXPECT_EQ(catalogue_->addShot(list_, "NOSTILL", 1, 3, first, second, "ignored", std::nullopt), second);
    const ShotEntry replaced = storedShots(list_)[1];
    EXPECT_EQ(replaced.id, second);
    EXPECT_EQ(replaced.position, 1);
    EXPECT_EQ(replaced.clipID, "NOSTILL");
    EXPECT_EQ(replaced.revision, 1);
    EXPECT_EQ(replaced.start, 1);
    EXPECT_EQ(replaced.duration, 3);
    // The new clip has no stills, and the copy made for the former clip must not stay attached to
    // the shot.
    EXPECT_FALSE(replaced.framePath);
    EXPECT_EQ(replaced.role, "Hero");
    EXPECT_EQ(replaced.notes, "Wide first");
    EXPECT_EQ(storedShots(list_).size(), 2u);

    // Replacing with an open space stores the open-space form.
    catalogue_->addShot(list_, std::nullopt, 2, 3, std::nullopt, first, "", std::nullopt);
    // The start of 2 and duration of 3 that were passed in are not kept: an open space is stored
    // with 0 for both and without a revision.
    const ShotEntry gap = storedShots(list_)[0];
    EXPECT_TRUE(gap.isGap());
    EXPECT_FALSE(gap.revision);
    EXPECT_EQ(gap.start, 0);
    EXPECT_EQ(gap.duration, 0);
}

TEST_F(Shotlists, OpenSpaceIsStoredWithoutClip)
{
    // A duration and a frame are passed on purpose: neither is stored and no still is copied,
    // while the role is kept because this is a new shot.
    const std::string id = catalogue_->addShot(list_, std::nullopt, 0, 3, std::nullopt, std::nullopt, "B-roll",
                                               stills_[1]);
    const ShotEntry shot = storedShots(list_).at(0);
    EXPECT_EQ(shot, (ShotEntry{id, list_, 0, std::nullopt, std::nullopt, 0, 0, std::nullopt, "B-roll", ""}));
    EXPECT_TRUE(shotStillFiles().empty());
}

TEST_F(Shotlists, RangeRule)
{
    // NaN makes every ordered comparison false, so a check that only asks whether a value is too
    // large would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* clip;
        double start;
        double duration;
        bool accepted;
    };
    // The end may pass the clip's length by 0.001 s: 10.001 is accepted and 10.002 refused. The
    // start gets no such allowance: 10 + 0.0005 would end within it but is refused because it
    // starts at the clip's end. ZERO is refused although 0.0005 would fit the allowance as well.
    const Case cases[] = {
        {"A", 0, (10 + 0.001) - 0, true}, // ends exactly at the allowance
        {"A", 0, 10, true},
        {"A", 9.5, 0.25, true},
        {"A", 0, 10.002, false},
        {"A", 10, 0.0005, false}, // starts at the clip's end
        {"A", 1, 0, false},
        {"A", 1, -1, false},
        {"A", -0.5, 1, false},
        {"A", nan, 1, false},
        {"A", inf, 1, false},
        {"A", 1, nan, false},
        {"A", 1, inf, false},
        {"ZERO", 0, 0.0005, false}, // a clip of unknown length takes no shot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " " + std::to_string(c.start) + "+" + std::to_string(c.duration));
        const auto add = [&] {
            return catalogue_->addShot(list_, std::string(c.clip), c.start, c.duration, std::nullopt, std::nullopt,
                                       "", std::nullopt);
        };
        if (c.accepted) {
            // Removed at once, so that the final check for an empty list speaks for the refused
            // cases too.
            catalogue_->removeShot(add());
        } else {
            EXPECT_EQ(errorCode<OrganizationError>(add), Code::invalidRange);
        }
    }
    EXPECT_TRUE(storedShots(list_).empty());
}

TEST_F(Shotlists, StillCopies)
{
    // Gives nullopt both for a shot without a still and for an unknown id.
    auto stillOf = [&](const std::string& id) {
        for (const ShotEntry& shot : storedShots(list_))
            if (shot.id == id)
                return shot.framePath;
        return std::optional<std::string>();
    };
    struct Case {
        const char* name;
        double start;
        std::optional<PreviewFrame> frame;
        std::string expectedStill; // text of the copied still
    };
    // From 5.5 s the stills at 0, 4 and 6 s are 5.5, 1.5 and 0.5 away, so the last one wins. From
    // 5 s the stills at 4 and 6 are both 1 away, and ordinal 1 beats 2. From 9 s the nearest would
    // be the one at 6, but the given frame takes precedence.
    const Case cases[] = {
        {"nearest to start", 5.5, std::nullopt, test::OrganizationTest::stillText(stills_[2])},
        {"tie goes to the lower ordinal", 5, std::nullopt, test::OrganizationTest::stillText(stills_[1])},
        {"given frame", 9, stills_[0], test::OrganizationTest::stillText(stills_[0])},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id =
            catalogue_->addShot(list_, "A", c.start, 1, std::nullopt, std::nullopt, "", c.frame);
        const std::optional<std::string> path = stillOf(id);
        ASSERT_TRUE(path);
        // The shot points to its own copy and not to the clip's still, so the two are compared by
        // content.
        EXPECT_TRUE(path->starts_with("shot-previews/") && path->ends_with(".jpg"));
        EXPECT_EQ(storageFileText(*path), c.expectedStill);
    }
    EXPECT_EQ(shotStillFiles().size(), 3u);

    // No stills, or a still whose file is gone: the shot has no still and is added.
    EXPECT_FALSE(stillOf(catalogue_->addShot(list_, "NOSTILL", 0, 1, std::nullopt, std::nullopt, "", std::nullopt)));
    // The file goes but its row stays. Still 0 is the nearest to start 0, and the shot ends up
    // without a still instead of falling back to the one at 4 s.
    std::filesystem::remove(folder_.storage() / stills_[0].path);
    EXPECT_FALSE(stillOf(catalogue_->addShot(list_, "A", 0, 1, std::nullopt, std::nullopt, "", std::nullopt)));
    EXPECT_EQ(shotStillFiles().size(), 3u);
}

TEST_F(Shotlists, FrameChecks)
{
    addClip("OTHER", 10);
    // A real still of another clip, so the second check fails only because the frame does not
    // belong to clip A.
    const PreviewFrame foreign = addStill("OTHER", 0, 1);
    // The range is checked before the frame.
    EXPECT_EQ(errorCode<OrganizationError>([&] {
                  catalogue_->addShot(list_, "A", 0, 20, std::nullopt, std::nullopt, "", foreign);
              }),
              Code::invalidRange);
    EXPECT_EQ(errorCode<OrganizationError>([&] {
                  catalogue_->addShot(list_, "A", 0, 2, std::nullopt, std::nullopt, "", foreign);
              }),
              Code::unknownItem);

    // A frame path is confined to the caches before anything is copied, whether or not the
    // file it names exists.
    writeStorageFile("notes.txt", "private");
    // Looking at the start of the path is not enough: previews/../notes.txt begins in a cache
    // folder but leads to an existing file outside it. The bare folder name is refused too.
    for (const char* path : {"catalogue.sqlite", "notes.txt", "previews/../notes.txt", "/etc/hostname",
                             "../outside.jpg", "previews", "shot-previews/../../x.jpg"}) {
        SCOPED_TRACE(path);
        // A valid still of clip A with only the path changed, so nothing else can cause the
        // refusal.
        PreviewFrame frame = stills_[0];
        frame.path = path;
        EXPECT_EQ(errorCode<FileError>([&] {
                      catalogue_->addShot(list_, "A", 0, 2, std::nullopt, std::nullopt, "", frame);
                  }),
                  FileError::Code::fileReadInvalidFileName);
    }
    EXPECT_TRUE(shotStillFiles().empty());
    EXPECT_TRUE(storedShots(list_).empty());
}

TEST_F(Shotlists, FailedAddsWriteNothingAndKeepNoCopy)
{
    // One good shot is there beforehand, so the checks also show that a failed add leaves existing
    // rows and copies alone.
    const std::string existing = addClipShot();
    const std::vector<std::string> stillsBefore = shotStillFiles();
    removeClip("NOSTILL");
    // The error type is a template argument and cannot be a table value, so each entry carries a
    // ready check instead. The code is captured by value because the returned lambda outlives this
    // call.
    const auto expectOrganization = [](Code code) {
        return [code](const std::function<void()>& add) { EXPECT_EQ(errorCode<OrganizationError>(add), code); };
    };
    const auto expectAccess = [](ContentAccessError::Code code) {
        return [code](const std::function<void()>& add) { EXPECT_EQ(errorCode<ContentAccessError>(add), code); };
    };
    struct Failure {
        const char* name;
        std::function<void()> add;
        std::function<void(const std::function<void()>&)> check;
    };
    // Ranges are valid and clip A has stills, so a copy made before the refusal and left behind
    // would show up among the still files.
    const Failure failures[] = {
        {"unknown shotlist",
         [&] { catalogue_->addShot("NOPE", "A", 0, 1, std::nullopt, std::nullopt, "", std::nullopt); },
         expectOrganization(Code::unknownItem)},
        {"unknown before",
         [&] { catalogue_->addShot(list_, "A", 0, 1, "NOPE", std::nullopt, "", std::nullopt); },
         expectOrganization(Code::unknownItem)},
        {"unknown replacing",
         [&] { catalogue_->addShot(list_, "A", 0, 1, std::nullopt, "NOPE", "", std::nullopt); },
         expectOrganization(Code::unknownItem)},
        {"unknown clip",
         [&] { catalogue_->addShot(list_, "NOPE", 0, 1, std::nullopt, std::nullopt, "", std::nullopt); },
         expectAccess(ContentAccessError::Code::unknownClip)},
        {"removed clip",
         [&] { catalogue_->addShot(list_, "NOSTILL", 0, 1, std::nullopt, std::nullopt, "", std::nullopt); },
         expectAccess(ContentAccessError::Code::sourceRemoved)},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        failure.check(failure.add);
        EXPECT_EQ(orderedIDs(), (std::vector<std::string>{existing}));
        EXPECT_EQ(shotStillFiles(), stillsBefore);
    }
}

TEST_F(Shotlists, ChangedClipHidesTheStillButKeepsTheRow)
{
    const std::string shot = addClipShot();
    // An open space has no clip to look up, and the listing must still return it in its place.
    const std::string gap = catalogue_->addShot(list_, std::nullopt, 0, 0, std::nullopt, std::nullopt, "", std::nullopt);
    ASSERT_TRUE(catalogue_->shots(list_)[0].framePath);
    changeRevision("A");
    const std::vector<ShotEntry> listed = catalogue_->shots(list_);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, shot);
    EXPECT_FALSE(listed[0].framePath);
    // The shot keeps the revision it was made from while the clip has moved on; that difference is
    // why the listing withholds the still.
    EXPECT_EQ(listed[0].revision, 2);
    EXPECT_EQ(listed[1].id, gap);
    EXPECT_TRUE(storedShots(list_)[0].framePath);
    // Listing the shots of an unknown shotlist gives nothing and does not throw.
    EXPECT_TRUE(catalogue_->shots("NO-SUCH-LIST").empty());
}

TEST_F(Shotlists, DetailsTitlesAndOrientations)
{
    const std::string picks = catalogue_->createCollection("Picks");
    // The title is trimmed before it is cut: cutting first would count the two spaces and leave
    // 198 letters instead of 200. Notes are cut from 20,001 characters to 20,000.
    catalogue_->updateShotlist(list_, "  " + std::string(300, 't'), picks, std::string(20'001, 'n'), "Square (1:1)");
    Shotlist stored = catalogue_->shotlists().at(0);
    EXPECT_EQ(stored.title, std::string(200, 't'));
    EXPECT_EQ(stored.collectionID, picks);
    EXPECT_EQ(stored.notes.size(), 20'000u);
    EXPECT_EQ(stored.orientation, "Square (1:1)");

    // Orientations are matched exactly, so a different case or an empty string is refused.
    for (const char* orientation : {"square (1:1)", "Portrait", ""}) {
        SCOPED_TRACE(orientation);
        EXPECT_EQ(errorCode<OrganizationError>(
                      [&] { catalogue_->updateShotlist(list_, "Other", std::nullopt, "", orientation); }),
                  Code::invalidRange);
    }
    EXPECT_EQ(errorCode<OrganizationError>(
                  [&] { catalogue_->updateShotlist(list_, " ", std::nullopt, "", "Original"); }),
              Code::emptyTitle);
    // Compares the whole record, so a refused edit may not have changed even one field.
    EXPECT_EQ(catalogue_->shotlists().at(0), stored);

    catalogue_->updateShotlist(list_, "Unlinked", std::nullopt, "", "Vertical (9:16)");
    EXPECT_FALSE(catalogue_->shotlists().at(0).collectionID);
    // Updating or removing an unknown shotlist passes quietly, whereas an unknown shot is an
    // error.
    catalogue_->updateShotlist("NO-SUCH-LIST", "Title", std::nullopt, "", "Original");
    catalogue_->removeShotlist("NO-SUCH-LIST");

    EXPECT_EQ(errorCode<OrganizationError>([&] { catalogue_->createShotlist("\n", std::nullopt); }),
              Code::emptyTitle);
    // A missing collection is caught by a database constraint, so the error is a DatabaseError.
    // The list count below shows that the failed creation left no row.
    for (const auto& edit : std::vector<std::function<void()>>{
             [&] { catalogue_->createShotlist("Lost", std::string("NO-SUCH-COLLECTION")); },
             [&] { catalogue_->updateShotlist(list_, "Lost", std::string("NO-SUCH-COLLECTION"), "", "Original"); }})
        EXPECT_EQ(errorCode<DatabaseError>(edit), DatabaseError::Code::constraint);
    EXPECT_EQ(catalogue_->shotlists().size(), 1u);
}

TEST_F(Shotlists, AnnotateCutsRoleAndNotes)
{
    const std::string shot = addClipShot();
    // The role is cut to 100 characters and the notes to 20,000. Notes are not trimmed, so the
    // leading space counts and 19,999 letters remain.
    catalogue_->annotateShot(shot, std::string(150, 'r'), " " + std::string(20'500, 'n'));
    const ShotEntry stored = storedShots(list_).at(0);
    EXPECT_EQ(stored.role, std::string(100, 'r'));
    EXPECT_EQ(stored.notes, " " + std::string(19'999, 'n'));
    catalogue_->annotateShot(shot, "", "");
    EXPECT_EQ(storedShots(list_).at(0).role, "");
    EXPECT_EQ(errorCode<OrganizationError>([&] { catalogue_->annotateShot("NOPE", "r", "n"); }), Code::unknownItem);
    EXPECT_EQ(errorCode<OrganizationError>([&] { catalogue_->removeShot("NOPE"); }), Code::unknownItem);
}

TEST_F(Shotlists, EditsMoveUpdatedButNeverTheCounter)
{
    const std::string older = catalogue_->createShotlist("Older", std::nullopt);
    const std::int64_t generation = catalogue_->generation();
    std::string shot;
    // The order matters: the first edit sets shot, which the next three use through the captured
    // reference.
    const std::vector<std::function<void()>> edits = {
        [&] { shot = addClipShot(); },
        [&] { catalogue_->annotateShot(shot, "r", "n"); },
        [&] { catalogue_->reorderShots(list_, {shot}); },
        [&] { catalogue_->removeShot(shot); },
        [&] { catalogue_->updateShotlist(list_, "Cut", std::nullopt, "", "Original"); },
    };
    for (const auto& edit : edits) {
        // Make `older` the most recent, then the edit must bring `list_` back to the front.
        catalogue_->updateShotlist(older, "Older", std::nullopt, "", "Original");
        ASSERT_EQ(catalogue_->shotlists().at(0).id, older);
        // Lists are ordered by their last edit, so the two edits must get different times for the
        // order to be decided.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        edit();
        EXPECT_EQ(catalogue_->shotlists().at(0).id, list_);
    }
    catalogue_->removeShotlist(older);
    // Covers all the edits above and the removal of a list: none of them may move the catalogue's
    // change counter.
    EXPECT_EQ(catalogue_->generation(), generation);
}

TEST_F(Shotlists, RemovingAShotlistTakesItsShotsButNotTheirStills)
{
    addClipShot();
    addClipShot();
    catalogue_->removeShotlist(list_);
    EXPECT_TRUE(catalogue_->shotlists().empty());
    // Counts the table itself, since listing by the removed id could not reveal rows left behind.
    EXPECT_EQ(count("shots"), 0);
    // The two copied files stay on disk after their rows are gone.
    EXPECT_EQ(shotStillFiles().size(), 2u);
}

} // namespace
} // namespace quorv
