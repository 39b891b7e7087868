// Discovery ideas over a real catalogue and the tiny CLIP model. Embeddings are crafted so a
// still scores exactly s against the first template's text vector (CraftedEmbeddings). Then
// the hit rule, the ids, the remembered state, and saving ideas as shotlists with their
// rollback.
#include "QuorvCore/Search/DiscoveryService.h"

#include "PreparedLibrary.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Catalogue/Database/Connection.h"
#include "QuorvCore/Catalogue/OrganizationError.h"
#include "QuorvCore/Search/SceneTemplates.h"
#include "QuorvCore/Search/VisualError.h"
#include "TestSupport/CraftedEmbeddings.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace quorv {
namespace {

using test::PreparedLibrary;

// Used as the model key when embed() stores vectors, so the stored rows belong to the model the
// discovery search asks for.
const std::string kModel(CLIPEncoder::modelID);
// embed() crafts its vectors against template index 0, so this reference must stay on the same
// index. Otherwise greenSpaces() would look for a title whose query the chosen scores do not apply
// to.
const SceneTemplate& kGreenSpaces = kSceneTemplates[0];

// Computed with OpenSSL's EVP interface directly, beside the code under test.
std::string independentSHA256(const std::string& text)
{
    // EVP_MAX_MD_SIZE is room for the longest digest OpenSSL offers. SHA-256 fills only 32 bytes,
    // so the loop below runs to the returned length and not to the array's end.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EXPECT_EQ(EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr), 1);
    std::string hex;
    for (unsigned int index = 0; index < length; ++index) {
        // Two hex digits and the terminating null that snprintf writes.
        char pair[3];
        // The padding to two digits matters: byte 0x0a must give "0a", or the text would come out
        // shorter than 64 characters and match no id.
        std::snprintf(pair, sizeof pair, "%02x", digest[index]);
        hex += pair;
    }
    return hex;
}

// Keeps the order of the hits, so comparing the result checks the ranking as well as which clips
// were chosen.
std::vector<std::string> hitIDs(const std::vector<SearchHit>& hits)
{
    std::vector<std::string> ids;
    for (const SearchHit& hit : hits)
        ids.push_back(hit.id());
    return ids;
}

// Fills in only the score and the duration; the clip's id and revision and the hit's still keep
// their defaults.
SearchHit scored(std::optional<float> score, double duration)
{
    SearchHit hit;
    hit.clip.duration = duration;
    hit.score = score;
    return hit;
}

TEST(DiscoveryHitRule, KeepsScoredClipsFromAQuarterUp)
{
    struct Case {
        const char* name;
        std::optional<float> score;
        double duration;
        bool kept;
    };
    // The limit is inclusive: 0.25 passes, while nextafter gives the closest float under it, which
    // must fail. A length of 0.01 is enough to be kept, but zero and NaN are not, however high the
    // score.
    const Case cases[] = {
        {"exactly 0.25", 0.25f, 1, true},
        {"just below 0.25", std::nextafter(0.25f, 0.0f), 1, false},
        {"0.2499", 0.2499f, 1, false},
        {"high score", 0.9f, 0.01, true},
        {"no score", std::nullopt, 1, false},
        {"zero duration", 0.9f, 0, false},
        {"undefined duration", 0.9f, std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(isDiscoveryHit(scored(test.score, test.duration)), test.kept);
    }
}

TEST(DiscoveryIdeaValue, DurationAndID)
{
    DiscoveryIdea idea;
    // Each pair is the clip's duration and the moment of its still. A 10 second clip with a still
    // at 2 has 8 seconds left but counts only 3, the longest share of one clip. With the still at
    // 3.5 of 4 seconds 0.5 remains, and a clip without a still counts from its start, giving 2.
    for (const auto& [duration, still] : std::vector<std::pair<double, std::optional<double>>>{
             {10, 2}, {4, 3.5}, {2, std::nullopt}, {1, 1.5}, {std::numeric_limits<double>::quiet_NaN(), 0}}) {
        SearchHit hit = scored(0.5f, duration);
        if (still)
            hit.frame = PreviewFrame{"F", "C", 0, *still, *still, "previews/C/frame-00.jpg"};
        idea.hits.push_back(hit);
    }
    // 3 + 0.5 + 2, and nothing for a still past the end or an undefined duration.
    EXPECT_DOUBLE_EQ(idea.duration(), 5.5);

    // B is set to revision 2 while A and C keep the default, so both the clip ids and their
    // revisions take part. The fixed digest pins the id's composition: dismissals and saved
    // shotlists are remembered under this id, and a changed composition would lose them.
    std::vector<SearchHit> hits(3);
    hits[0].clip.id = "A";
    hits[1].clip.id = "B";
    hits[1].clip.revision = 2;
    hits[2].clip.id = "C";
    EXPECT_EQ(discoveryIdeaID("Green spaces", hits),
              "445438d287f5fbb679dd11551b9c508d2df7288066ced11fb95a1bf31d2292e1");
}

// A library whose clips each hold one still embedded at a chosen score against the first
// template's query.
class DiscoveryLibrary {
public:
    DiscoveryLibrary()
        : retrieval_(library_.catalogue(), library_.options())
    {
        // addClip() places every clip under this root, so it has to exist first.
        library_.addRoot("R1");
    }

    PreparedLibrary& library() { return library_; }
    Catalogue& catalogue() { return library_.catalogue(); }

    // The still sits at the middle of the clip, so a clip of duration 0 gets its still at 0 and is
    // still embedded. That lets a test show that the duration alone rules it out.
    void addClip(const std::string& id, float score, double duration = 10)
    {
        library_.addClip(id, "R1", duration, {duration / 2});
        embed(id, score);
    }

    // Stores the crafted vector for the clip's still at its current revision.
    void embed(const std::string& id, float score)
    {
        // Index 0 is the template that kGreenSpaces refers to.
        const std::vector<float> vector = test::templateEmbedding(library_.modelFolder(), 0, score);
        // The clip is read again here because a write for an outdated revision is refused.
        // ASSERT_TRUE leaves only this function when it fails; the calling test is marked as
        // failed but runs on.
        ASSERT_TRUE(catalogue().saveEmbedding(vector, library_.stills(id)[0], catalogue().requireClip(id), kModel));
    }

    // A new service for each call carries nothing over from the last one, so whatever is
    // remembered between two calls must come from the catalogue.
    std::vector<DiscoveryIdea> ideas() { return DiscoveryService(catalogue(), retrieval_).ideas(); }

    // Picks the idea by its title, since other templates may yield ideas from the same clips. An
    // empty result means that the idea was not offered, be it for too few hits or because it was
    // dismissed.
    std::optional<DiscoveryIdea> greenSpaces()
    {
        for (DiscoveryIdea& idea : ideas())
            if (idea.title == kGreenSpaces.title)
                return idea;
        return std::nullopt;
    }

private:
    // Must stay declared before retrieval_. Members are built in the order of declaration and
    // destroyed in reverse, and retrieval_ is constructed from this library's catalogue and
    // options.
    PreparedLibrary library_;
    RetrievalService retrieval_;
};

TEST(DiscoveryIdeas, KeepThreeToFiveQualifyingHitsInSearchOrder)
{
    struct ScoredClip {
        const char* id;
        float score;
        double duration;
    };
    struct Case {
        const char* name;
        std::vector<ScoredClip> clips;
        std::vector<std::string> expected;   // empty: no idea
    };
    // An idea needs three hits. With C at 0.2499 only two are left, and the same happens when Z,
    // which would lead with 0.50, is dropped for its zero duration. Of seven hits the best five
    // stay, from G at 0.40 down to C at 0.36, which cuts B and A. Equal scores fall back to the
    // order of the clip ids.
    const std::vector<Case> cases = {
        {"below the threshold dropped",
         {{"A", 0.30f, 10}, {"B", 0.30f, 10}, {"C", 0.30f, 10}, {"D", 0.2499f, 10}},
         {"A", "B", "C"}},
        {"two hits", {{"A", 0.30f, 10}, {"B", 0.30f, 10}, {"C", 0.2499f, 10}}, {}},
        {"seven hits",
         {{"A", 0.34f, 10}, {"B", 0.35f, 10}, {"C", 0.36f, 10}, {"D", 0.37f, 10}, {"E", 0.38f, 10},
          {"F", 0.39f, 10}, {"G", 0.40f, 10}},
         {"G", "F", "E", "D", "C"}},
        {"zero duration does not count", {{"A", 0.30f, 10}, {"B", 0.30f, 10}, {"Z", 0.50f, 0}}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Built anew for each case, so that clips of an earlier case cannot add to the hits.
        DiscoveryLibrary discovery;
        for (const ScoredClip& clip : test.clips)
            discovery.addClip(clip.id, clip.score, clip.duration);
        const std::optional<DiscoveryIdea> idea = discovery.greenSpaces();
        if (test.expected.empty()) {
            EXPECT_FALSE(idea);
            continue;
        }
        ASSERT_TRUE(idea);
        EXPECT_EQ(hitIDs(idea->hits), test.expected);
        EXPECT_EQ(idea->description, kGreenSpaces.description);
        EXPECT_EQ(idea->category, kGreenSpaces.category);
        for (const SearchHit& hit : idea->hits) {
            ASSERT_TRUE(hit.frame);
            // The still shown with a hit must come from that very clip.
            EXPECT_EQ(hit.frame->assetID, hit.id());
        }
        EXPECT_FALSE(idea->savedShotlistID);
    }
}

TEST(DiscoveryIdeas, IDsFollowTheClipsAtTheirRevisions)
{
    DiscoveryLibrary discovery;
    for (const char* id : {"A", "B", "C"})
        discovery.addClip(id, 0.30f);
    const std::optional<DiscoveryIdea> first = discovery.greenSpaces();
    ASSERT_TRUE(first);
    // The hashed text is the title, directly followed by each clip as id:revision, joined by "|"
    // in the order of the hits. The three scores are equal, so that order is A, B, C.
    EXPECT_EQ(first->id, independentSHA256("Green spacesA:1|B:1|C:1"));
    // Asking again without a change in the library must give the same id, or remembered states
    // would not be found.
    EXPECT_EQ(discovery.greenSpaces()->id, first->id);

    // The new revision makes B's stored vector stale, which would leave two hits and no idea. B is
    // therefore embedded again before the next call.
    discovery.library().bumpRevision("B");
    discovery.embed("B", 0.30f);
    const std::optional<DiscoveryIdea> changed = discovery.greenSpaces();
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->id, independentSHA256("Green spacesA:1|B:2|C:1"));
}

TEST(DiscoveryIdeas, WithoutEmbeddingsTheLibraryIsNotPrepared)
{
    DiscoveryLibrary discovery;
    // Goes to the prepared library directly and so skips embed(): the clip has a still but no
    // vector.
    discovery.library().addClip("A", "R1", 10, {1});
    try {
        discovery.ideas();
        ADD_FAILURE() << "must fail";
    } catch (const VisualError& error) {
        EXPECT_EQ(error.code(), VisualError::Code::notPrepared);
    }
}

TEST(DiscoveryIdeas, DismissRestoreAndSaveAreRemembered)
{
    DiscoveryLibrary discovery;
    for (const char* id : {"A", "B", "C"})
        discovery.addClip(id, 0.30f);
    Catalogue& catalogue = discovery.catalogue();
    // This copy is taken before the save and never updated, so its own savedShotlistID stays
    // empty. The second save below can only find the first shotlist through the state stored under
    // the idea's id.
    const DiscoveryIdea idea = *discovery.greenSpaces();
    // Compared at the end: saving, dismissing, restoring and deleting the shotlist must all leave
    // the catalogue's generation as it was.
    const std::int64_t generation = catalogue.generation();

    const std::string saved = catalogue.saveDiscovery(idea);
    EXPECT_EQ(catalogue.saveDiscovery(idea), saved);
    EXPECT_EQ(catalogue.shotlists().size(), 1u);
    EXPECT_EQ(catalogue.shots(saved).size(), 3u);
    EXPECT_EQ(discovery.greenSpaces()->savedShotlistID, saved);

    // Dismissing hides the idea but keeps the link to its shotlist, so restoring brings it back as
    // already saved.
    catalogue.dismissDiscovery(idea.id, true);
    EXPECT_EQ(catalogue.discoveryState(idea.id), (DiscoveryState{true, saved}));
    EXPECT_FALSE(discovery.greenSpaces());
    // Takes no id: it clears the dismissed mark without touching saved shotlists.
    catalogue.restoreDiscoveries();
    EXPECT_EQ(catalogue.discoveryState(idea.id), (DiscoveryState{false, saved}));
    EXPECT_EQ(discovery.greenSpaces()->savedShotlistID, saved);

    // Once the user deletes the shotlist the idea is saved anew.
    catalogue.removeShotlist(saved);
    EXPECT_EQ(catalogue.discoveryState(idea.id), (DiscoveryState{false, std::nullopt}));
    const std::string again = catalogue.saveDiscovery(idea);
    // The idea's id is unchanged, yet the new shotlist gets an id of its own and does not reuse
    // the deleted one.
    EXPECT_NE(again, saved);
    EXPECT_EQ(catalogue.shotlists().size(), 1u);
    EXPECT_EQ(catalogue.generation(), generation);
}

// Ideas built by hand from the catalogue's clips and stills, as the search would give them.
DiscoveryIdea handMadeIdea(Catalogue& catalogue, const std::vector<std::string>& clipIDs)
{
    DiscoveryIdea idea;
    idea.title = kGreenSpaces.title;
    for (const std::string& id : clipIDs) {
        // The score of 0.5 lies well above the 0.25 limit. The clip is a copy of its present row,
        // so later changes in the catalogue do not reach the idea.
        SearchHit hit{catalogue.requireClip(id), std::nullopt, 0.5f};
        // The first still stands for the hit; a clip without stills keeps an empty frame.
        const std::vector<PreviewFrame> stills = catalogue.frames(id);
        if (!stills.empty())
            hit.frame = stills.front();
        idea.hits.push_back(hit);
    }
    // Has to come last, because the id depends on the title and on the complete list of hits.
    idea.id = discoveryIdeaID(idea.title, idea.hits);
    return idea;
}

TEST(DiscoverySave, ShotsStartAtTheStillsMomentWithinTheClip)
{
    PreparedLibrary library;
    library.addRoot("R1");
    struct Case {
        const char* clip;
        double duration;
        std::vector<double> stills;
        double start;
        double length;
    };
    // A shot starts at the still and runs for 3 seconds or to the end of the clip, so a still at
    // 3.5 of 4 seconds gives 0.5. "Late" would have only 0.01 left after 9.99, so its start moves
    // back to 9.95 and the shot lasts 0.05. Without a still the shot starts at 0 and here covers
    // the whole 2 seconds.
    const Case cases[] = {
        {"Late", 10, {9.99}, 9.95, 0.05},   {"Early", 10, {2}, 2, 3},   {"Short", 1, {0.5}, 0.5, 0.5},
        {"Near end", 4, {3.5}, 3.5, 0.5}, {"No still", 2, {}, 0, 2},
    };
    // Collected in table order, which lets the loop below compare shots and cases by index.
    std::vector<std::string> ids;
    for (const Case& test : cases) {
        library.addClip(test.clip, "R1", test.duration, test.stills);
        ids.push_back(test.clip);
    }
    Catalogue& catalogue = library.catalogue();
    const DiscoveryIdea idea = handMadeIdea(catalogue, ids);
    const std::vector<ShotEntry> shots = catalogue.shots(catalogue.saveDiscovery(idea));
    // Must stop the test on a mismatch, as the loop uses the shot's index to read the cases.
    ASSERT_EQ(shots.size(), std::size(cases));
    for (std::size_t index = 0; index < shots.size(); ++index) {
        SCOPED_TRACE(cases[index].clip);
        EXPECT_EQ(shots[index].clipID, cases[index].clip);
        // Values such as 9.95 have no exact binary form, hence the small tolerance.
        EXPECT_NEAR(shots[index].start, cases[index].start, 1e-9);
        EXPECT_NEAR(shots[index].duration, cases[index].length, 1e-9);
        EXPECT_EQ(shots[index].role, "");
        // Each shot with a still has its own copy of it.
        EXPECT_EQ(shots[index].framePath.has_value(), !cases[index].stills.empty());
    }
    // Four of the five clips have a still, and each of those shots owns one file.
    EXPECT_EQ(library.shotPreviewFiles().size(), 4u);
}

TEST(DiscoverySave, AFailedSaveLeavesNoShotlistStateOrStillCopy)
{
    struct Case {
        const char* name;
        std::function<void(PreparedLibrary&)> change;
        std::function<void(const std::exception&)> expectError;
    };
    // The pointer form of dynamic_cast gives null for any other exception type, so the assertion
    // can report its message instead of throwing again.
    const auto removed = [](const std::exception& error) {
        const auto* access = dynamic_cast<const ContentAccessError*>(&error);
        ASSERT_TRUE(access) << error.what();
        EXPECT_EQ(access->code(), ContentAccessError::Code::sourceRemoved);
    };
    // The clip that fails is the second or the last, so valid hits come before it and the rollback
    // has something to cover. In the last case C shrinks to 1 second, while the idea still asks
    // for a shot from its still at 5.
    const Case cases[] = {
        {"second hit removed", [](PreparedLibrary& library) { library.removeClips({"B"}); }, removed},
        {"last hit removed", [](PreparedLibrary& library) { library.removeClips({"C"}); }, removed},
        {"last hit shortened",
         [](PreparedLibrary& library) {
             // Written straight to the table, so the clip held in the idea still says 10 seconds.
             // The save has to go by the stored duration.
             library.pool().write([](Connection& db) { db.execute("UPDATE assets SET duration=1 WHERE id='C'"); });
         },
         [](const std::exception& error) {
             const auto* organization = dynamic_cast<const OrganizationError*>(&error);
             ASSERT_TRUE(organization) << error.what();
             EXPECT_EQ(organization->code(), OrganizationError::Code::invalidRange);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        PreparedLibrary library;
        library.addRoot("R1");
        for (const char* id : {"A", "B", "C"})
            library.addClip(id, "R1", 10, {5});
        Catalogue& catalogue = library.catalogue();
        const DiscoveryIdea idea = handMadeIdea(catalogue, {"A", "B", "C"});
        // A shotlist saved earlier keeps its still copy through the failed save.
        catalogue.addShot(catalogue.createShotlist("Kept", std::nullopt), "A", 1, 1, std::nullopt, std::nullopt, "",
                          std::nullopt);
        // Taken after "Kept" is saved and before the change, so it holds exactly the one copy that
        // must survive.
        const std::set<std::string> files = library.shotPreviewFiles();
        ASSERT_EQ(files.size(), 1u);
        test.change(library);

        try {
            catalogue.saveDiscovery(idea);
            ADD_FAILURE() << "saved";
        } catch (const std::exception& error) {
            test.expectError(error);
        }
        // Comparing the whole set catches a leftover copy as well as the loss of the one belonging
        // to "Kept".
        EXPECT_EQ(library.shotPreviewFiles(), files);
        EXPECT_EQ(catalogue.shotlists().size(), 1u);
        // The default state is neither dismissed nor linked to a shotlist.
        EXPECT_EQ(catalogue.discoveryState(idea.id), DiscoveryState{});
        // Counts rows under any id, not only this idea's. The loop variable named test does not
        // get in the way of the namespace, because a name before "::" is looked up among
        // namespaces and types only.
        const auto remembered = test::readFrom(library.pool(), [](Connection& db) {
            return db.queryValue<std::int64_t>("SELECT COUNT(*) FROM discovery_states WHERE shotlistID IS NOT NULL");
        });
        EXPECT_EQ(remembered, 0);
    }
}

} // namespace
} // namespace quorv
