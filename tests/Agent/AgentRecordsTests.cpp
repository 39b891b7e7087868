// The agent records against hand-written JSON: clips built from a real catalogue (with and
// without capture date, metadata and best match), stills, statistics, shotlists and search
// pages, plus the number and timecode forms they use.
#include "QuorvCore/Agent/AgentAddresses.h"
#include "QuorvCore/Agent/ClipRecord.h"
#include "QuorvCore/Agent/JobResult.h"
#include "QuorvCore/Agent/SearchResponse.h"
#include "QuorvCore/Agent/ShotlistResult.h"
#include "QuorvCore/Agent/Stats.h"
#include "QuorvCore/Agent/ToolResults.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Support/JSONWriter.h"

#include "Catalogue/CatalogueFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace quorv {
namespace {

// Reads a hand-written record. A missing or empty file makes the parse throw, which fails the test
// that asked for it, so a wrong name cannot pass as an empty record.
nlohmann::json golden(const std::string& name)
{
    std::ifstream file(std::string(QUORV_AGENT_TEST_DIR) + "/golden/records/" + name);
    return nlohmann::json::parse(file);
}

// Both sides through the tool-result writer, so integers and doubles ("61" against "61.0")
// and absent against null keys tell apart.
void expectGolden(const nlohmann::json& actual, const std::string& name)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(QuorvMCP::json(actual), QuorvMCP::json(golden(name)));
}

// C1 has metadata, three stills and a completed job at revision 2; C2 sits in an offline root with
// a pending job and no metadata, so the two cover the full and the sparse form of a record.
class ClipRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalogue_ = std::make_unique<Catalogue>(folder_.storage());
        folder_.pool()->write([](Connection& db) {
            test::seedRoot(db, "R");
            test::seedRoot(db, "OFF", false);
            test::seedClip(db, {.id = "C1", .rootID = "R", .relativePath = "Day 1/beach.final.mov", .revision = 2});
            test::seedClip(db, {.id = "C2", .rootID = "OFF", .relativePath = "clip.mov", .jobState = "pending"});
        });
        const Clip clip = catalogue_->requireClip("C1");
        catalogue_->saveMetadata({.duration = 61,
                                  .width = 1920,
                                  .height = 1080,
                                  .codec = "H.264",
                                  .captured = 1700000000.25,
                                  .fields = {{"Video", "Codec", "H.264"}},
                                  .frameRate = 25,
                                  .bitRate = 8e6,
                                  .audioChannels = 2},
                                 clip);
        // The second and third still have an actual time that differs from the requested one
        // (65.25 against 65), so using one for the other gives another timecode.
        stills_ = {still(0, 2.5, 2.5), still(1, 65, 65.25), still(2, 3725, 3725.5)};
        ASSERT_TRUE(catalogue_->complete(clip, stills_));
    }

    static PreviewFrame still(std::int64_t ordinal, double requested, double actual)
    {
        return {"C1-F" + std::to_string(ordinal), "C1", ordinal, requested, actual,
                "previews/C1/r2/frame-0" + std::to_string(ordinal) + ".jpg"};
    }

    SearchHit hit(const std::string& id, std::optional<PreviewFrame> frame = {}, std::optional<float> score = {})
    {
        return {catalogue_->requireClip(id), std::move(frame), score};
    }

    // Declared before the catalogue so that it is destroyed after it, as the catalogue's storage
    // lies in this folder.
    test::CatalogueFolder folder_;
    std::unique_ptr<Catalogue> catalogue_;
    std::vector<PreviewFrame> stills_;
};

TEST_F(ClipRecordTest, EqualsTheHandWrittenRecords)
{
    expectGolden(ClipRecord(hit("C1"), *catalogue_, true), "clip-detailed.json");
    expectGolden(ClipRecord(hit("C1", stills_[1], 0.3f), *catalogue_, false), "clip-best-match.json");
    expectGolden(ClipRecord(hit("C2"), *catalogue_, true), "clip-short.json");
}

TEST_F(ClipRecordTest, WritesLinksWithEscapedSlashesAndASecondsFraction)
{
    // Without a matched still the open link starts at zero, written 0.0 and not 0. The raw strings
    // hold the backslashes that the writer puts before each slash.
    const std::string text = QuorvMCP::json(ClipRecord(hit("C2"), *catalogue_, false));
    EXPECT_NE(text.find(R"("openURL": "quorvane:\/\/clip\/C2?t=0.0")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("contactSheetURI": "quorv:\/\/clip\/C2\/contact-sheet")"), std::string::npos) << text;
}

TEST_F(ClipRecordTest, TakesEveryFieldFromAFreshReadAtTheHitsRevision)
{
    // Path and duration are changed in a copy of the hit only. The record still shows the stored
    // path and 61 s, so the constructor uses the hit to find the clip and not for these values.
    SearchHit stale = hit("C1");
    stale.clip.relativePath = "elsewhere.mov";
    stale.clip.duration = 1;
    const ClipRecord record(stale, *catalogue_, false);
    EXPECT_EQ(record.relativePath, "Day 1/beach.final.mov");
    EXPECT_EQ(record.duration, 61);

    // The stored clip moves to revision 3, in its row and its job, while the hit keeps revision 2.
    // The record is then refused with sourceChanged instead of mixing two revisions, with details
    // or without.
    folder_.pool()->write([](Connection& db) {
        db.execute("UPDATE assets SET revision=3 WHERE id='C1'");
        db.execute("UPDATE jobs SET revision=3 WHERE assetID='C1'");
    });
    for (const bool details : {false, true}) {
        try {
            ClipRecord(stale, *catalogue_, details);
            ADD_FAILURE() << "a changed clip gave a record";
        } catch (const ContentAccessError& error) {
            EXPECT_EQ(error.code(), ContentAccessError::Code::sourceChanged);
        }
    }
}

TEST(AgentRecords, FrameRecordsTakeTheJobAddressFormForJobStills)
{
    // Clip stills and job stills share one frame type. The optional second argument selects the
    // address form and the path has no say in it: this one lies under ranges/ in both cases.
    const PreviewFrame frame{"F", "CLIP", 0, 1, 1.04, "ranges/CLIP/1-X/frame-00.jpg"};
    EXPECT_EQ(FrameRecord(frame).uri, "quorv://clip/CLIP/frame/F");
    EXPECT_EQ(FrameRecord(frame, "JOB").uri, "quorv://job/JOB/frame/F");
}

TEST(AgentRecords, JobsEqualTheHandWrittenRecords)
{
    LibraryJob range;
    range.id = "JOB";
    range.kind = "range";
    range.state = "completed";
    range.clipID = "CLIP";
    range.revision = 3;
    range.start = 10;
    range.end = 12.5;
    range.frames = {{"R0", "CLIP", 0, 10, 10.08, "ranges/CLIP/3-X/frame-00.jpg"},
                    {"R1", "CLIP", 1, 11.25, 11.24, "ranges/CLIP/3-X/frame-01.jpg"}};
    expectGolden(JobResult(range), "job-range.json");

    LibraryJob refresh;
    refresh.id = "REFRESH";
    refresh.kind = "refresh";
    refresh.state = "failed";
    refresh.message = "source_offline: The source is offline.";
    refresh.progress = 3;
    refresh.total = 5;
    refresh.warnings = {"Share: Could not read Day 1"};
    expectGolden(JobResult(refresh), "job-refresh-failed.json");
}

TEST(AgentRecords, TimecodesOfStills)
{
    // Hours appear only when there are any: 3725.5 s is 3600 + 120 + 5.5, so 1:02:05.50 with the
    // minutes padded to two digits, while 65.25 s gives 1:05.25. Times that are not finite count
    // as zero.
    const struct {
        double seconds;
        const char* timecode;
    } cases[] = {
        {3725.5, "1:02:05.50"},
        {65.25, "1:05.25"},
        {0, "0:00.00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00.00"},
        {std::numeric_limits<double>::infinity(), "0:00.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        // The time under test is the actual one; the requested one stays 0, so a timecode taken
        // from it would read 0:00.00 in every row.
        EXPECT_EQ(FrameRecord(PreviewFrame{"F", "C", 0, 0, c.seconds, "p"}).timecode, c.timecode);
    }
}

TEST(AgentRecords, SecondsAsText)
{
    // Whole seconds keep their .0, small values turn to an exponent somewhere between 0.0001 and
    // 5e-05, and 0.1 + 0.2 keeps all 17 digits, so the text reads back as the same double.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.0, "0.0"},          {61.0, "61.0"},  {5e-05, "5e-05"},
        {0.0001, "0.0001"},    {100000.0, "100000.0"}, {12.5, "12.5"},
        {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QuorvMCP::secondsText(c.seconds), c.text);
        EXPECT_EQ(QuorvMCP::clipOpenURL("ID", c.seconds), std::string("quorvane://clip/ID?t=") + c.text);
    }
    // JSON has no number for NaN, so this throws, unlike the timecode, which falls back to zero.
    EXPECT_THROW(QuorvMCP::secondsText(std::numeric_limits<double>::quiet_NaN()), JSONEncodingError);
}

TEST(AgentRecords, StatisticsShotlistsAndPagesEqualTheHandWrittenRecords)
{
    Stats stats;
    // The connected root has a refresh time and no recovery text, the offline one the reverse, so
    // both optional fields are covered set and unset.
    stats.roots = {
        {.id = "A", .name = "Archive", .path = "/footage/Archive", .available = true, .sourceType = "local",
         .connectionState = "connected", .lastSuccessfulRefresh = 1700000000.5, .recovery = std::nullopt},
        {.id = "N", .name = "Share", .path = "/mnt/share", .available = false, .sourceType = "nas",
         .connectionState = "offline", .lastSuccessfulRefresh = std::nullopt, .recovery = Stats::kRecovery},
    };
    stats.clips = 3;
    stats.ready = 1;
    stats.failures = 1;
    stats.unavailable = 1;
    stats.inventory = 3;
    stats.removed = 4;
    stats.generation = 17;
    stats.visualFrames = 12;
    stats.overviewFrames = 24;
    stats.visualModel = "openai-clip-vit-b32-fp16-v1";
    stats.preparation = {.scanning = false, .pending = 0, .running = 0, .failed = 1, .incompleteSources = {"N"}};
    expectGolden(stats, "stats.json");

    ShotlistResult shotlist;
    shotlist.shotlist = {.id = "S1", .title = "Opening", .collectionID = std::nullopt, .notes = "",
                         .orientation = "Original", .created = 10, .updated = 12.5};
    // An entry with no clip: only its id and shotlist are set. The next entry starts as a copy, so
    // it shares the shotlist and differs in the fields assigned below.
    ShotEntry gap;
    gap.id = "G";
    gap.shotlistID = "S1";
    ShotEntry shot = gap;
    shot.id = "K";
    shot.position = 1;
    shot.clipID = "C1";
    shot.revision = 2;
    shot.start = 1.5;
    shot.duration = 3;
    shot.framePath = "shot-previews/K.jpg";
    shot.role = "Opener";
    shot.notes = "wide";
    shotlist.shots = {gap, shot};
    expectGolden(shotlist, "shotlist.json");

    SearchResponse page;
    page.mode = "visual";
    page.query = "  ";
    page.generation = 9;
    page.total = 45;
    expectGolden(page, "search-last-page.json");
    // Up to here nextOffset was unset, as on a last page; an offset of 40 with 45 results in all
    // means that another page follows.
    page.nextOffset = 40;
    EXPECT_EQ(nlohmann::json(page)["nextOffset"], 40);
}

} // namespace
} // namespace quorv
