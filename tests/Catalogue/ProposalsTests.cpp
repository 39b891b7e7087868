/*
 * Tests saving a proposed shotlist: the fingerprint of its content, the order of the checks, the
 * still files copied for its shots, and the key that makes a save repeatable. A save goes through
 * saveProposedShotlist and is then judged by the stored rows, the files on disk and the
 * catalogue's generation. The key and fingerprint are kept with the shotlist, so the same proposal
 * under the same key returns the stored id and a different one is a conflict. The race tests pause
 * one save between its file copies and its store, while a second save uses the same key.
 */
#include "OrganizationFixture.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Catalogue/OrganizationError.h"
#include "QuorvCore/Catalogue/ProposalFingerprint.h"
#include "QuorvCore/Support/CodingError.h"
#include "QuorvCore/Support/LibraryWorkError.h"
#include "TestSupport/HeldCall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

namespace quorv {
namespace {

using test::errorCode;
using Code = OrganizationError::Code;

// Pins the exact bytes that are hashed: keys in alphabetical order, no spaces, 2.0 written with
// its decimal, and neither the slash nor the accented letter escaped. Fingerprints are stored, so
// a change to this format would make a retry of an already stored request look like a conflict.
TEST(ProposalFingerprint, GoldenJSONAndDigest)
{
    const std::vector<ProposedShot> shots{{"A/1", 3, 2.0, 1.25, "caf\u00e9 \"quoted\" a/b"}};
    EXPECT_EQ(proposalJSON("Cut \"one\"", shots),
              R"({"shots":[{"clipID":"A/1","duration":1.25,"notes":"café \"quoted\" a/b","revision":3,"start":2.0}],)"
              R"("title":"Cut \"one\""})");
    EXPECT_EQ(proposalFingerprint("Cut \"one\"", shots),
              "52aa786100750e8d78499d8ecb6d7640935cb4cd8ea71ff283a3098c1eae2200");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Clip A (10 s, revision 3) with stills at 0, 5 and 9 s; clip NOSTILL (6 s) without stills.
class Proposals : public test::OrganizationTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before clips and stills are added to it.
        OrganizationTest::SetUp();
        addClip("A", 10, 3);
        addClip("NOSTILL", 6);
        addClip("ZERO", 0);
        stills_ = {addStill("A", 0, 0), addStill("A", 1, 5), addStill("A", 2, 9)};
    }

    // Shot 0 runs from 4 to 6 s and holds the still at 5 s; shot 2 runs from 8.5 to 9.5 s and
    // holds the one at 9 s. Shot 1 uses all 6 seconds of a clip without stills. The revisions must
    // match those of the clips, or the save is refused as stale.
    static std::vector<ProposedShot> proposal()
    {
        return {{"A", 3, 4, 2, "open wide"}, {"NOSTILL", 1, 0, 6, ""}, {"A", 3, 8.5, 1, "close"}};
    }

    std::string save(const std::vector<ProposedShot>& shots, const std::string& key = "key-1",
                     const std::string& title = "Agent cut")
    {
        return catalogue_->saveProposedShotlist(title, shots, key);
    }

    // The stills of clip A in ordinal order, so index 1 is the one at 5 s and index 2 the one at 9
    // s.
    std::vector<PreviewFrame> stills_;
};

// Covers the limits on text as well as the stills. The title is trimmed before it is cut to 200
// characters: cutting first would spend two of them on the leading spaces and leave only 198
// letters. Notes are cut from 20,050 to 20,000 characters in the stored shot only.
TEST_F(Proposals, SavesShotsWithTheirOwnStills)
{
    std::vector<ProposedShot> shots = proposal();
    shots[2].notes = std::string(20'050, 'n');
    const std::int64_t generation = catalogue_->generation();
    const std::string id = save(shots, "key-1", "  " + std::string(250, 't') + "\n");

    const Shotlist shotlist = catalogue_->shotlists().at(0);
    EXPECT_EQ(shotlist.id, id);
    EXPECT_EQ(shotlist.title, std::string(200, 't'));
    EXPECT_EQ(shotlist.orientation, "Original");
    EXPECT_FALSE(shotlist.collectionID);

    const std::vector<ShotEntry> stored = storedShots(id);
    ASSERT_EQ(stored.size(), 3u);
    for (std::size_t index = 0; index < stored.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(stored[index].position, static_cast<std::int64_t>(index));
        EXPECT_EQ(stored[index].clipID, shots[index].clipID);
        EXPECT_EQ(stored[index].revision, shots[index].revision);
        EXPECT_EQ(stored[index].start, shots[index].start);
        EXPECT_EQ(stored[index].duration, shots[index].duration);
        EXPECT_EQ(stored[index].role, "");
    }
    EXPECT_EQ(stored[0].notes, "open wide");
    EXPECT_EQ(stored[2].notes, std::string(20'000, 'n'));
    // Compares file contents rather than paths, because the shot points to its own copy and not to
    // the clip's still.
    EXPECT_EQ(storageFileText(stored[0].framePath.value()), stillText(stills_[1]));
    EXPECT_FALSE(stored[1].framePath);
    EXPECT_EQ(storageFileText(stored[2].framePath.value()), stillText(stills_[2]));
    // No other file may be left in the shot stills. The two names are not known in advance, so min
    // and max put them in sorted order.
    EXPECT_EQ(shotStillFiles(), (std::vector<std::string>{std::min(*stored[0].framePath, *stored[2].framePath),
                                                          std::max(*stored[0].framePath, *stored[2].framePath)}));
    // The whole save counts as one change, however many shots and files it writes.
    EXPECT_EQ(catalogue_->generation(), generation + 1);

    // The fingerprint covers the cleaned title and the full notes.
    seedPool_->read([&](Connection& db) {
        EXPECT_EQ(db.queryValue<std::string>("SELECT fingerprint FROM shotlist_requests WHERE key='key-1'"),
                  proposalFingerprint(std::string(200, 't'), shots));
    });
}

TEST_F(Proposals, ValidationOrder)
{
    // An e followed by a combining accent: two code points and three bytes, but one character to a
    // reader. Two hundred of them make 600 bytes and are still accepted as a key, so the limit of
    // 200 counts visible characters, not bytes or code points.
    const std::string eAcute = "e\u0301";
    std::string key200;
    for (int index = 0; index < 200; ++index)
        key200 += eAcute;
    const std::vector<ProposedShot> one{{"A", 3, 0, 1, ""}};
    const std::vector<ProposedShot> hundred(100, ProposedShot{"A", 3, 1, 1, ""});
    const std::vector<ProposedShot> hundredOne(101, ProposedShot{"A", 3, 1, 1, ""});
    struct Case {
        const char* name;
        std::string title;
        std::vector<ProposedShot> shots;
        std::string key;
        // Empty when the save must succeed.
        std::optional<Code> error;
    };
    // The first row breaks the title, shot and key rules at once and must report the title, which
    // shows that the title is checked first.
    const Case cases[] = {
        {"blank title before empty shots and key", " \n ", {}, "", Code::emptyTitle},
        {"no shots before empty key", "T", {}, "", Code::invalidRange},
        {"101 shots", "T", hundredOne, "k", Code::invalidRange},
        {"empty key", "T", one, "", Code::invalidRange},
        {"201-character key", "T", one, key200 + "x", Code::invalidRange},
        {"200-character key", "T", one, key200, std::nullopt},
        {"one shot", "T", one, "one", std::nullopt},
        {"100 shots", "T", hundred, "hundred", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error)
            EXPECT_EQ(errorCode<OrganizationError>([&] { save(c.shots, c.key, c.title); }), *c.error);
        else
            EXPECT_EQ(storedShots(save(c.shots, c.key, c.title)).size(), c.shots.size());
    }
    // Only the three rows without an expected error have stored anything.
    EXPECT_EQ(count("shotlists"), 3);

    // A non-finite number cannot be fingerprinted.
    EXPECT_THROW(save({{"A", 3, std::numeric_limits<double>::infinity(), 1, ""}}, "inf"), CodingError);
    // A key conflict is reported before any clip problem.
    EXPECT_EQ(errorCode<LibraryWorkError>([&] { save({{"NOPE", 1, 0, 1, ""}}, "one"); }),
              LibraryWorkError::Code::idempotencyConflict);
}

TEST_F(Proposals, ClipAndRangeChecks)
{
    using Access = ContentAccessError::Code;
    // NOSTILL stays known to the catalogue after this, so it is reported as removed, not as
    // unknown.
    removeClip("NOSTILL");
    struct Case {
        const char* name;
        ProposedShot shot;
        // Each case sets exactly one of the two errors, and that one also selects the exception
        // type to catch.
        std::optional<Access> accessError;
        std::optional<Code> organizationError;
    };
    // A shot may end up to 0.001 s after its clip. On the 10 s clip A, a length of 10.002 is past
    // 10.001 and fails. A shot from 10 to 10.0005 would fit the allowance, but is refused because
    // it starts at the clip's end. ZERO fails in the same way, at 0 to 0.0005.
    const Case cases[] = {
        {"unknown clip", {"NOPE", 1, 0, 1, ""}, Access::unknownClip, std::nullopt},
        {"removed clip", {"NOSTILL", 1, 0, 1, ""}, Access::sourceRemoved, std::nullopt},
        {"stale revision", {"A", 2, 0, 1, ""}, Access::sourceChanged, std::nullopt},
        {"ends past the allowance", {"A", 3, 0, 10.002, ""}, std::nullopt, Code::invalidRange},
        {"starts before 0", {"A", 3, -1, 2, ""}, std::nullopt, Code::invalidRange},
        {"zero duration", {"A", 3, 1, 0, ""}, std::nullopt, Code::invalidRange},
        {"starts at the end", {"A", 3, 10, 0.0005, ""}, std::nullopt, Code::invalidRange},
        {"clip of unknown length", {"ZERO", 1, 0, 0.0005, ""}, std::nullopt, Code::invalidRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A valid first shot copies a still that must be deleted again.
        const std::vector<ProposedShot> shots{{"A", 3, 0, 1, ""}, c.shot};
        if (c.accessError)
            EXPECT_EQ(errorCode<ContentAccessError>([&] { save(shots, c.name); }), *c.accessError);
        else
            EXPECT_EQ(errorCode<OrganizationError>([&] { save(shots, c.name); }), *c.organizationError);
    }
    // Every case failed at its second shot, so neither a shotlist nor the still copied for the
    // first shot may remain.
    EXPECT_EQ(count("shotlists"), 0);
    EXPECT_TRUE(shotStillFiles().empty());

    // Ends exactly at the allowance: (duration + 0.001) - start is the rule's own bound.
    save({{"A", 3, 0, (10 + 0.001) - 0, ""}}, "boundary");
    EXPECT_EQ(count("shotlists"), 1);
}

TEST_F(Proposals, UnreadableStillFailsTheSaveAndDeletesEarlierCopies)
{
    addClip("BROKEN", 10);
    // The last argument makes this still one that cannot be copied. The shot on A comes first in
    // the save below, so that a finished copy exists when this one fails.
    addStill("BROKEN", 0, 0, false);
    EXPECT_THROW(save({{"A", 3, 0, 1, ""}, {"BROKEN", 1, 0, 1, ""}}), std::filesystem::filesystem_error);
    EXPECT_EQ(count("shotlists"), 0);
    // The failed save must not hold on to its key either.
    EXPECT_EQ(count("shotlist_requests"), 0);
    EXPECT_TRUE(shotStillFiles().empty());
}

// Follows one key through its life: a retry returns the stored id and changes nothing, any other
// content is a conflict, and deleting the shotlist frees the key for new content.
TEST_F(Proposals, IdempotencyMatrix)
{
    const std::string id = save(proposal());
    const std::int64_t generation = catalogue_->generation();
    EXPECT_EQ(save(proposal()), id);
    // Whitespace around the title is trimmed before the fingerprint is made, so this is still the
    // same request.
    EXPECT_EQ(save(proposal(), "key-1", " \n Agent cut\t"), id);
    EXPECT_EQ(catalogue_->generation(), generation);
    EXPECT_EQ(count("shotlists"), 1);
    EXPECT_EQ(count("shotlist_requests"), 1);
    // Two of the three shots have stills. A retry that kept copies of its own would leave more
    // than two files.
    EXPECT_EQ(shotStillFiles().size(), 2u);

    struct Change {
        const char* name;
        std::function<void(std::vector<ProposedShot>&)> apply;
    };
    // Each change alters one thing in a fresh proposal. Revision 2 of NOSTILL does not exist, yet
    // the answer is a conflict and not a stale clip, because the key is compared before the clips
    // are checked.
    const Change changes[] = {
        {"another note", [](auto& shots) { shots[0].notes = "open tight"; }},
        {"another start", [](auto& shots) { shots[0].start = 4.5; }},
        {"another order", [](auto& shots) { std::swap(shots[0], shots[2]); }},
        {"another revision", [](auto& shots) { shots[1].revision = 2; }},
        {"one shot fewer", [](auto& shots) { shots.pop_back(); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        std::vector<ProposedShot> shots = proposal();
        change.apply(shots);
        EXPECT_EQ(errorCode<LibraryWorkError>([&] { save(shots); }), LibraryWorkError::Code::idempotencyConflict);
    }
    EXPECT_EQ(errorCode<LibraryWorkError>([&] { save(proposal(), "key-1", "Other cut"); }),
              LibraryWorkError::Code::idempotencyConflict);

    // Edits and removed clips do not matter to a retry.
    catalogue_->updateShotlist(id, "Renamed by hand", std::nullopt, "", "Original");
    removeClip("A");
    // The retry is matched against the stored fingerprint, not against the shotlist as it now
    // stands, and it is answered before the removed clip A could be refused.
    EXPECT_EQ(save(proposal()), id);
    EXPECT_EQ(count("shotlists"), 1);

    // Deleting the shotlist frees its key.
    catalogue_->removeShotlist(id);
    EXPECT_EQ(count("shotlist_requests"), 0);
    const std::int64_t beforeAgain = catalogue_->generation();
    // Uses the default key again, with NOSTILL because clip A has been removed by now.
    const std::string again = save({{"NOSTILL", 1, 0, 6, ""}});
    EXPECT_NE(again, id);
    EXPECT_EQ(catalogue_->generation(), beforeAgain + 1);
}

// The fingerprint is made from the cut title. Both tails fall after the 200 x's and vanish, while
// a leading y shifts the text to one y and 199 x's and so conflicts.
TEST_F(Proposals, TitleCutAfterItsLimitKeepsTheFingerprint)
{
    const std::string base(200, 'x');
    const std::string id = save(proposal(), "long", base + "first tail");
    EXPECT_EQ(save(proposal(), "long", base + "other tail"), id);
    EXPECT_EQ(errorCode<LibraryWorkError>([&] { save(proposal(), "long", "y" + base); }),
              LibraryWorkError::Code::idempotencyConflict);
}

// Two saves under one key, the first paused after its still copies until the second is
// stored. `second` is what the second save proposes.
class ProposalRace : public Proposals {
protected:
    // How one save ended: with the id it returned or with the library error it threw.
    struct Outcome {
        std::optional<std::string> id;
        std::optional<LibraryWorkError> error;
    };

    // Returns the outcomes in argument order, the paused save first. That save has copied its
    // stills but stored nothing when the second one runs from start to end, so it finds the key
    // taken only when it goes on.
    std::pair<Outcome, Outcome> race(const std::vector<ProposedShot>& first, const std::vector<ProposedShot>& second)
    {
        test::Gate paused;
        test::Gate release;
        // Both saves pass through the hook, on different threads. Only the first call waits; the
        // second must run on, since it is what leads to the release.
        std::atomic<int> calls{0};
        CatalogueTestHooks::pauseAfterProposalStills(*catalogue_, [&] {
            if (calls++ == 0) {
                paused.open();
                release.waitFor();
            }
        });
        Outcome firstOutcome;
        std::jthread firstSave([&] {
            try {
                firstOutcome.id = save(first, "race");
            } catch (const LibraryWorkError& error) {
                // The error is kept for the caller, because losing the race with different content
                // is an expected result.
                firstOutcome.error = error;
            } catch (const std::exception& error) {
                // An exception that left the thread function would end the whole test program, so
                // it is turned into a test failure here.
                ADD_FAILURE() << "paused save failed: " << error.what();
            }
        });
        EXPECT_TRUE(paused.waitFor());
        EXPECT_EQ(shotStillFiles().size(), 2u); // the paused save's own copies
        Outcome secondOutcome;
        secondOutcome.id = save(second, "race");
        release.open();
        // The first outcome is written on the other thread and may be read only after the join.
        firstSave.join();
        // The hook refers to locals of this function and has to be gone before they are.
        CatalogueTestHooks::pauseAfterProposalStills(*catalogue_, nullptr);
        return {firstOutcome, secondOutcome};
    }

    // The still files the stored shots of a shotlist name, sorted.
    std::vector<std::string> stillsOf(const std::string& shotlistID)
    {
        std::vector<std::string> paths;
        for (const ShotEntry& shot : storedShots(shotlistID))
            if (shot.framePath)
                paths.push_back(*shot.framePath);
        std::sort(paths.begin(), paths.end());
        return paths;
    }
};

// The paused save loses but, as its content is the same, it gets the winner's id instead of an
// error.
TEST_F(ProposalRace, IdenticalSavesStoreOneShotlist)
{
    const std::int64_t generation = catalogue_->generation();
    const auto [loser, winner] = race(proposal(), proposal());
    ASSERT_TRUE(winner.id);
    EXPECT_EQ(loser.id, winner.id);
    EXPECT_EQ(count("shotlists"), 1);
    // Only the winner's copies are left; the loser has deleted the two it made before the pause.
    EXPECT_EQ(shotStillFiles(), stillsOf(*winner.id));
    EXPECT_EQ(shotStillFiles().size(), 2u);
    EXPECT_EQ(catalogue_->generation(), generation + 1);
}

// The save that stores first wins the key, not the one that started first. The paused save finds
// another fingerprint under its key and must fail, leaving the winner's notes and stills as they
// are.
TEST_F(ProposalRace, DifferentSavesUnderOneKeyStoreTheFirstStored)
{
    std::vector<ProposedShot> other = proposal();
    other[0].notes = "another idea";
    const auto [loser, winner] = race(proposal(), other);
    ASSERT_TRUE(winner.id);
    EXPECT_FALSE(loser.id);
    ASSERT_TRUE(loser.error);
    EXPECT_EQ(loser.error->code(), LibraryWorkError::Code::idempotencyConflict);
    EXPECT_EQ(count("shotlists"), 1);
    EXPECT_EQ(storedShots(*winner.id).at(0).notes, "another idea");
    EXPECT_EQ(shotStillFiles(), stillsOf(*winner.id));
}

} // namespace
} // namespace quorv
