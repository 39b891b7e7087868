// The retrieval service over a real catalogue file and the tiny CLIP model: the progress of
// a visual preparation, its refusals, per-still failures, clips that change or go while it
// runs, cancellation, and searches in both modes.
#include "QuorvCore/Search/RetrievalService.h"

#include "ModelFixtures.h"
#include "PreparedLibrary.h"
#include "QuorvCore/Catalogue/Database/Connection.h"
#include "QuorvCore/Search/VisualError.h"
#include "QuorvCore/Support/Cancelled.h"
#include "TestSupport/HeldCall.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <future>

namespace quorv {
namespace {

using test::PreparedLibrary;

// Embeddings are saved and counted under the encoder's own identifier, so the counts below see
// what the service stored.
const std::string kModel(CLIPEncoder::modelID);

// The times lie one second apart, starting at half a second: stillTimes(3) gives 0.5, 1.5 and 2.5,
// and a count of zero gives an empty list.
std::vector<double> stillTimes(int count)
{
    std::vector<double> times;
    for (int index = 0; index < count; ++index)
        times.push_back(0.5 + index);
    return times;
}

// Collects the reports of a run; `atReport` runs inside the callback at each report.
struct Recorder {
    std::vector<VisualProgress> reports;
    // Empty unless a test sets it. It runs after the report has been stored, so a hook that blocks
    // or cancels still leaves its own report in the list.
    std::function<void(const VisualProgress&)> atReport;

    // The returned function captures this recorder by address, so the recorder must stay in place
    // until the run using it has ended.
    RetrievalService::ProgressCallback callback()
    {
        return [this](const VisualProgress& progress) {
            reports.push_back(progress);
            if (atReport)
                atReport(progress);
        };
    }
};

} // namespace

// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of
// VisualProgress; that is why the unnamed namespace is closed before it and opened again after it.
// A failed comparison then prints entries such as (12, 30, 0, "A").
void PrintTo(const VisualProgress& progress, std::ostream* out)
{
    *out << "(" << progress.completed << ", " << progress.total << ", " << progress.failures << ", \""
         << progress.currentClip << "\")";
}

namespace {

// Passes when the work throws a VisualError with this code. Returning normally is recorded as a
// failure, and an exception of another type is not caught here, so it ends the calling test.
template <typename Work>
void expectVisualError(VisualError::Code code, Work work)
{
    try {
        work();
        ADD_FAILURE() << "must fail";
    } catch (const VisualError& error) {
        EXPECT_EQ(error.code(), code) << error.what();
    }
}

// Thirty stills: A (12, ready) and D (6, ready) on an available root, C (12) on an offline
// root and so "missing"; B is still pending and not taken into the run.
class VisualPreparation : public ::testing::Test {
protected:
    void SetUp() override
    {
        library_.addRoot("R1");
        library_.addRoot("R2", false);
        library_.addClip("A", "R1", 20, stillTimes(12));
        library_.addClip("B", "R1", 20, stillTimes(3), "pending");
        library_.addClip("D", "R1", 20, stillTimes(6));
        library_.addClip("C", "R2", 20, stillTimes(12));
    }

    PreparedLibrary library_;
};

// Reports follow the count of stills, not the ends of clips. A brings the count to 12, D to 18
// without a report, and six stills of C make 24, so the third report names C. The remaining six
// reach 30, which is reported twice: once on arrival and once as the close of the run.
TEST_F(VisualPreparation, ReportsAtFixedPointsAndASecondRunOnlyReads)
{
    RetrievalService service(library_.catalogue(), library_.options());
    // Taken before the run so that writes can be counted by difference: each stored embedding
    // moves the generation by one, hence plus 30.
    const std::int64_t before = library_.catalogue().generation();
    Recorder first;
    service.prepareVisual(first.callback());

    const std::vector<VisualProgress> expected = {
        {0, 30, 0, ""}, {12, 30, 0, "A"}, {24, 30, 0, "C"}, {30, 30, 0, "C"}, {30, 30, 0, "C"}};
    // Snapshot order is root, then path: A and D of R1 before C of R2.
    EXPECT_EQ(first.reports, expected);
    EXPECT_EQ(library_.catalogue().embeddingCount(kModel), 30);
    EXPECT_EQ(library_.catalogue().generation(), before + 30);
    EXPECT_FALSE(service.preparing());

    // A second service whose image model cannot even load: any encoding would be a failure.
    const std::filesystem::path broken = library_.modelFolder().parent_path() / "Broken";
    // Linking with false leaves the image encoder out. The text file written next puts something
    // in its place, because a model that is absent would be refused at the start with modelMissing
    // and the stored embeddings would never be consulted.
    test::linkTinyModel(broken, false);
    std::ofstream(broken / "ImageEncoder.safetensors") << "not a model";
    RetrievalService second(library_.catalogue(), {broken});
    Recorder again;
    second.prepareVisual(again.callback());
    // Stills that already have an embedding count as completed, so a run that encodes nothing
    // gives the same five reports.
    EXPECT_EQ(again.reports, expected);
    EXPECT_EQ(library_.catalogue().generation(), before + 30);
}

// Stills of a clip that changes midway still count towards completed, so the total stays 30 and
// the failures stay 0. What drops is the number stored: 12 for A and 6 for E, with none of D's 12.
TEST_F(VisualPreparation, ClipsChangedOrRemovedDuringTheRunAreSkipped)
{
    struct Case {
        const char* name;
        // Done to clip D from inside the report at 12 (while A is being worked on).
        std::function<void(PreparedLibrary&)> change;
    };
    const Case cases[] = {
        {"removed", [](PreparedLibrary& library) { library.removeClips({"D"}); }},
        {"rescanned", [](PreparedLibrary& library) { library.bumpRevision("D"); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        PreparedLibrary library;
        library.addRoot("R1");
        // E gets six stills and the others twelve, so the reports at 12, 24 and 30 fall exactly on
        // the ends of A, D and E.
        for (const char* id : {"A", "D", "E"})
            library.addClip(id, "R1", 20, stillTimes(id[0] == 'E' ? 6 : 12));
        RetrievalService service(library.catalogue(), library.options());
        Recorder recorder;
        recorder.atReport = [&](const VisualProgress& progress) {
            // The value 12 is reported once in a run of these 30 stills, so the change is made a
            // single time, before D's turn comes.
            if (progress.completed == 12)
                test.change(library);
        };
        service.prepareVisual(recorder.callback());

        const std::vector<VisualProgress> expected = {
            {0, 30, 0, ""}, {12, 30, 0, "A"}, {24, 30, 0, "D"}, {30, 30, 0, "E"}, {30, 30, 0, "E"}};
        EXPECT_EQ(recorder.reports, expected);
        EXPECT_EQ(library.catalogue().embeddingCount(kModel), 18);

        // The next run embeds the rescanned clip's stills at its new revision.
        Recorder next;
        service.prepareVisual(next.callback());
        // A removed D is no longer part of the library, so the count stays at 18. A rescanned D is
        // taken up again and adds its 12, giving 30.
        EXPECT_EQ(library.catalogue().embeddingCount(kModel), std::string(test.name) == "removed" ? 18 : 30);
        EXPECT_EQ(next.reports.back().failures, 0);
    }
}

TEST_F(VisualPreparation, ADeletedStillCountsAsOneFailure)
{
    // Just the picture file goes; the catalogue still lists the still, so the run counts it in its
    // total and then fails to read it.
    std::filesystem::remove(library_.catalogue().previewURL(library_.stills("D")[2].path));
    RetrievalService service(library_.catalogue(), library_.options());
    Recorder recorder;
    service.prepareVisual(recorder.callback());
    EXPECT_EQ(recorder.reports.back(), (VisualProgress{30, 30, 1, "C"}));
    EXPECT_EQ(library_.catalogue().embeddingCount(kModel), 29);
}

// The stop is requested from inside the report at 12. A's stills are stored by then and none after
// them are, so the next run has 30 - 12 = 18 embeddings left to write, which the generation
// confirms.
TEST_F(VisualPreparation, CancellationKeepsWhatWasStoredAndTheNextRunContinues)
{
    RetrievalService service(library_.catalogue(), library_.options());
    std::stop_source stop;
    Recorder recorder;
    recorder.atReport = [&](const VisualProgress& progress) {
        if (progress.completed == 12)
            stop.request_stop();
    };
    EXPECT_THROW(service.prepareVisual(recorder.callback(), stop.get_token()), Cancelled);
    // The preparing flag has to be cleared when a run ends by an exception too, or the second run
    // below would be refused.
    EXPECT_FALSE(service.preparing());
    EXPECT_EQ(library_.catalogue().embeddingCount(kModel), 12);

    const std::int64_t before = library_.catalogue().generation();
    Recorder next;
    service.prepareVisual(next.callback());
    EXPECT_EQ(next.reports.back(), (VisualProgress{30, 30, 0, "C"}));
    EXPECT_EQ(library_.catalogue().generation(), before + 18);
}

TEST_F(VisualPreparation, ASecondPreparationIsRefusedWhileTheFirstWaitsOnItsReport)
{
    RetrievalService service(library_.catalogue(), library_.options());
    // The first run opens reached and then waits on release, which holds it in the middle of its
    // work while the assertions are made.
    test::Gate reached, release;
    Recorder recorder;
    recorder.atReport = [&](const VisualProgress& progress) {
        if (progress.completed == 12) {
            reached.open();
            release.waitFor();
        }
    };
    // Declared after everything its task refers to: the destructor of a future from std::async
    // waits for the task, so those objects must still exist at that point.
    auto first = std::async(std::launch::async, [&] { service.prepareVisual(recorder.callback()); });
    // Until this gate opens the other thread may not have begun, and the check of preparing would
    // be a race.
    ASSERT_TRUE(reached.waitFor());

    EXPECT_TRUE(service.preparing());
    bool called = false;
    expectVisualError(VisualError::Code::alreadyPreparing,
                      [&] { service.prepareVisual([&](const VisualProgress&) { called = true; }); });
    // The refusal comes before the opening report, so the callback of the second caller stays
    // untouched.
    EXPECT_FALSE(called);
    // Searches go on meanwhile.
    EXPECT_FALSE(service.search("a", true, {}, false, 10, 0).empty());

    release.open();
    // Waits for the run and rethrows whatever it threw. The recorder is written on the other path
    // until then, so its reports are read after this call.
    first.get();
    EXPECT_EQ(recorder.reports.size(), 5u);
    EXPECT_EQ(recorder.reports.back(), (VisualProgress{30, 30, 0, "C"}));
    EXPECT_FALSE(service.preparing());
}

TEST(VisualPreparationRefusal, WithoutTheModelNothingStarts)
{
    PreparedLibrary library;
    library.addRoot("R1");
    library.addClip("A", "R1", 5, stillTimes(2));
    const std::filesystem::path textOnly = library.modelFolder().parent_path() / "TextOnly";
    // With false the folder gets no image encoder, and preparation is refused before the first
    // report.
    test::linkTinyModel(textOnly, false);
    RetrievalService service(library.catalogue(), {textOnly});
    Recorder recorder;
    expectVisualError(VisualError::Code::modelMissing, [&] { service.prepareVisual(recorder.callback()); });
    EXPECT_TRUE(recorder.reports.empty());
    EXPECT_FALSE(service.preparing());
}

TEST(VisualPreparationRefusal, AnEmptyLibraryReportsNothingDoneTwice)
{
    PreparedLibrary library;
    library.addRoot("R1");
    // A clip in state failed is not taken into a run, so its two stills leave the total at 0. The
    // opening and the closing report are then both equal to a default VisualProgress.
    library.addClip("P", "R1", 5, stillTimes(2), "failed");
    RetrievalService service(library.catalogue(), library.options());
    Recorder recorder;
    service.prepareVisual(recorder.callback());
    EXPECT_EQ(recorder.reports, (std::vector<VisualProgress>{{}, {}}));
}

// Two clips with stills but no embeddings, so a visual search has nothing to rank until a test
// stores some.
class RetrievalSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        library_.addRoot("R1");
        // Path order is Early, Late; newest first is Late, Early.
        library_.addClip("Early", "R1", 5, stillTimes(2));
        library_.addClip("Late", "R1", 5, stillTimes(2));
        library_.pool().write([](Connection& db) {
            db.execute("UPDATE assets SET captured=100 WHERE id='Early'");
            db.execute("UPDATE assets SET captured=200 WHERE id='Late'");
        });
    }

    // Keeps the order of the hits, so one comparison checks both which clips were found and how
    // they were sorted.
    std::vector<std::string> ids(const std::vector<SearchHit>& hits)
    {
        std::vector<std::string> found;
        for (const SearchHit& hit : hits)
            found.push_back(hit.id());
        return found;
    }

    PreparedLibrary library_;
};

// A query of nothing but white space takes the metadata path even when a visual search is asked
// for. It therefore works without embeddings, obeys newestFirst, and gives hits with neither a
// frame nor a score.
TEST_F(RetrievalSearch, BlankVisualQueriesAreMetadataSearches)
{
    RetrievalService service(library_.catalogue(), library_.options());
    for (const char* blank : {"", "\n\t "}) {
        SCOPED_TRACE(blank);
        for (const bool newestFirst : {true, false}) {
            const auto hits = service.search(blank, true, {}, newestFirst, 10, 0);
            EXPECT_EQ(ids(hits), newestFirst ? (std::vector<std::string>{"Late", "Early"})
                                             : (std::vector<std::string>{"Early", "Late"}));
            for (const SearchHit& hit : hits) {
                EXPECT_FALSE(hit.frame);
                EXPECT_FALSE(hit.score);
            }
        }
    }
    EXPECT_EQ(ids(service.search("late", false, {}, true, 10, 0)), std::vector<std::string>{"Late"});
    // The spaces around the word do not make the query blank, so this one is visual and fails for
    // want of embeddings.
    expectVisualError(VisualError::Code::notPrepared, [&] { service.search(" late ", true, {}, true, 10, 0); });
}

TEST_F(RetrievalSearch, VisualHitsRankByTheQueryTextAndIgnoreNewestFirst)
{
    RetrievalService service(library_.catalogue(), library_.options());
    CLIPEncoder encoder(library_.modelFolder());
    const std::vector<float> query = encoder.text("a red car", 1, {});
    // "Early" holds the query's own direction, "Late" its opposite.
    std::vector<float> opposite = query;
    // Negating each value gives a vector of the same length whose similarity to the query is the
    // lowest possible, -1.
    for (float& value : opposite)
        value = -value;
    Catalogue& catalogue = library_.catalogue();
    // One still of each clip gets an embedding, the second of Early and the first of Late, so the
    // hits must name Early-F1 and Late-F0 and pass over the others.
    ASSERT_TRUE(catalogue.saveEmbedding(query, library_.stills("Early")[1], catalogue.requireClip("Early"), kModel));
    ASSERT_TRUE(catalogue.saveEmbedding(opposite, library_.stills("Late")[0], catalogue.requireClip("Late"), kModel));

    // By date Late would lead; the score keeps Early first under both settings.
    for (const bool newestFirst : {true, false}) {
        const auto hits = service.search("a red car", true, {}, newestFirst, 10, 0);
        ASSERT_EQ(ids(hits), (std::vector<std::string>{"Early", "Late"}));
        EXPECT_EQ(hits[0].frame->id, "Early-F1");
        EXPECT_NEAR(*hits[0].score, 1.0f, 1e-5);
        EXPECT_EQ(hits[1].frame->id, "Late-F0");
        EXPECT_NEAR(*hits[1].score, -1.0f, 1e-5);
    }
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(service.search("a red car", true, {}, false, 10, 0, stop.get_token()), Cancelled);
}

} // namespace
} // namespace quorv
