// The clip content tools over a seeded catalogue: which still get_frame chooses, what
// get_contact_sheet and get_frame attach, the timestamp rules and the content errors.
#include "AgentLibraryFixture.h"

#include "QuorvCore/Agent/AgentAddresses.h"

#include <gtest/gtest.h>

namespace quorv::test {
namespace {

// Clip A has stills and a sheet, B has a still but no sheet, EMPTY has neither, and OFFCLIP is the
// clip whose source is not available. Together they reach the different content errors.
class ClipToolsTest : public AgentLibraryTest {
protected:
    // Runs before each test, so a test may remove a clip without affecting the others. The base
    // SetUp comes first because the clips are added to what it prepares.
    void SetUp() override
    {
        AgentLibraryTest::SetUp();
        addClip("A", 10);
        // The stills lie at 1, 2 and 4 seconds. The uneven spacing lets the cases below tell a tie
        // from a clear nearest still.
        stills_ = {addStill("A", 0, 1), addStill("A", 1, 2), addStill("A", 2, 4)};
        writeStorageFile("previews/A/contact-sheet.jpg", "sheet of A");
        addClip("B", 10);
        addStill("B", 0, 1);
        addClip("EMPTY", 10);
        addClip("OFFCLIP", 8, 1, "OFF");
    }

    // The stills of clip A, with each index equal to the digit that ends the still's id.
    std::vector<PreviewFrame> stills_;
};

// On a tie the earlier still wins: 1.5 is half a second from both 1 and 2 and gives A-F0, and 3
// lies midway between 2 and 4 and gives A-F1. A named still overrides seconds, so even 50 is
// accepted beside it. The time is checked before the stills are looked for, as EMPTY at 10 seconds
// shows.
TEST_F(ClipToolsTest, GetFrameChoosesTheNearestStillOrTheOneNamed)
{
    const struct {
        nlohmann::json arguments;
        const char* expected; // still id, or the error an agent reads
    } cases[] = {
        {{{"clip_id", "A"}}, "A-F0"},
        {{{"clip_id", "A"}, {"seconds", 0}}, "A-F0"},
        {{{"clip_id", "A"}, {"seconds", 1.5}}, "A-F0"},
        {{{"clip_id", "A"}, {"seconds", 3}}, "A-F1"},
        {{{"clip_id", "A"}, {"seconds", 3.5}}, "A-F2"},
        {{{"clip_id", "A"}, {"seconds", 9.99}}, "A-F2"},
        {{{"clip_id", "A"}, {"frame_id", "A-F2"}, {"seconds", 50}}, "A-F2"},
        {{{"clip_id", "A"}, {"seconds", 10}}, "invalid_request: Invalid params: Choose a timestamp within the clip"},
        {{{"clip_id", "A"}, {"frame_id", "B-F0"}},
         "preview_not_ready: Prepare this clip's previews first."},
        {{{"clip_id", "EMPTY"}},
         "preview_not_ready: Prepare this clip's previews first."},
        {{{"clip_id", "EMPTY"}, {"seconds", 10}}, "invalid_request: Invalid params: Choose a timestamp within the clip"},
        {{{"clip_id", "NOPE"}}, "unknown_clip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.dump());
        const nlohmann::json result = call("get_frame", c.arguments);
        // A result without the flag is treated as an error, so a success has to say isError false
        // explicitly.
        if (result.value("isError", true)) {
            EXPECT_TRUE(outcome(result).starts_with(c.expected)) << outcome(result);
            continue;
        }
        const nlohmann::json& record = result["structuredContent"];
        EXPECT_EQ(record["bestMatch"]["id"], c.expected);
        const std::string id = c.expected;
        // The last character of the id is the index, '2' in "A-F2", which works only for ids
        // ending in a single digit.
        const PreviewFrame& still = stills_[id.back() - '0'];
        // The link carries the time of the chosen still, not the one asked for: a request for 3.5
        // opens at 4 seconds.
        EXPECT_EQ(record["openURL"], "quorvane://clip/A?t=" + QuorvMCP::secondsText(still.actual));
        EXPECT_EQ(record["frames"].size(), 3u);
        // Must stop the test on failure, because the next lines read the second item.
        ASSERT_EQ(result["content"].size(), 2u);
        EXPECT_EQ(result["content"][1]["mimeType"], "image/jpeg");
        EXPECT_EQ(base64Decoded(result["content"][1]["data"]), stillText(still));
    }
}

TEST_F(ClipToolsTest, GetContactSheetAttachesTheSheetBesideTheFirstStill)
{
    const nlohmann::json result = call("get_contact_sheet", {{"clip_id", "A"}});
    ASSERT_EQ(outcome(result), "ok");
    const nlohmann::json& record = result["structuredContent"];
    // The link opens the clip at its beginning, although the first still lies at 1 second.
    EXPECT_EQ(record["openURL"], "quorvane://clip/A?t=0.0");
    EXPECT_FALSE(record.contains("bestMatch"));
    EXPECT_FALSE(record.contains("metadata"));
    EXPECT_EQ(record["frames"].size(), 3u);
    // The text item repeats the structured record as JSON, so both forms must hold the same data.
    EXPECT_EQ(nlohmann::json::parse(result["content"][0]["text"].get<std::string>()), record);
    ASSERT_EQ(result["content"].size(), 2u);
    EXPECT_EQ(base64Decoded(result["content"][1]["data"]), "sheet of A");

    EXPECT_TRUE(outcome(call("get_contact_sheet", {{"clip_id", "EMPTY"}})).starts_with("preview_not_ready: "));
    EXPECT_TRUE(outcome(call("get_contact_sheet", {{"clip_id", "B"}})).starts_with("invalid_request: "))
        << "B has stills but no sheet file";
}

TEST_F(ClipToolsTest, GetClipMetadataOfClipsInEveryState)
{
    const nlohmann::json empty = call("get_clip_metadata", {{"clip_id", "EMPTY"}})["structuredContent"];
    EXPECT_EQ(empty["frames"], nlohmann::json::array());
    // The address is given even though EMPTY has no sheet; asking for the sheet itself is what
    // fails.
    EXPECT_EQ(empty["contactSheetURI"], "quorv://clip/EMPTY/contact-sheet");
    EXPECT_FALSE(empty.contains("metadata"));

    // A clip with an unavailable source still answers with its metadata and is marked by status
    // alone.
    EXPECT_EQ(call("get_clip_metadata", {{"clip_id", "OFFCLIP"}})["structuredContent"]["status"], "missing");
    // A removed clip stays distinct from one that never existed, and each gets its own error.
    removeClip("B");
    EXPECT_TRUE(outcome(call("get_clip_metadata", {{"clip_id", "B"}})).starts_with("source_removed: "));
    EXPECT_TRUE(outcome(call("get_clip_metadata", {{"clip_id", "NOPE"}})).starts_with("unknown_clip: "));
}

// Times run from 0 up to but not including the duration, so 10 is refused for a clip of 10
// seconds. No still is involved: 2.5 stays 2.5.
TEST_F(ClipToolsTest, GetVideoAtTimestampLinksToTimesWithinTheClip)
{
    const struct {
        nlohmann::json arguments;
        const char* expected; // seconds text, or the error an agent reads
    } cases[] = {
        {{{"clip_id", "A"}, {"seconds", 0}}, "0.0"},
        {{{"clip_id", "A"}, {"seconds", 2.5}}, "2.5"},
        {{{"clip_id", "A"}, {"seconds", 9}}, "9.0"},
        {{{"clip_id", "A"}, {"seconds", 10}}, "invalid_request: Invalid params: Choose a timestamp within the clip"},
        {{{"clip_id", "A"}, {"seconds", 10.5}}, "invalid_request: Invalid params: Choose a timestamp within the clip"},
        {{{"clip_id", "OFFCLIP"}, {"seconds", 1}}, "1.0"},
        {{{"clip_id", "NOPE"}, {"seconds", 1}}, "unknown_clip: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.dump());
        const nlohmann::json result = call("get_video_at_timestamp", c.arguments);
        if (result.value("isError", true)) {
            EXPECT_TRUE(outcome(result).starts_with(c.expected)) << outcome(result);
            continue;
        }
        const std::string clipID = c.arguments["clip_id"];
        // Compares the whole record, so an extra member fails too. All values are strings,
        // including the availability, and the integer 9 is written as "9.0".
        EXPECT_EQ(result["structuredContent"],
                  (nlohmann::json{{"clip_id", clipID},
                                  {"seconds", c.expected},
                                  {"open_url", "quorvane://clip/" + clipID + "?t=" + c.expected},
                                  {"source_available", clipID == "OFFCLIP" ? "false" : "true"}}));
        EXPECT_EQ(result["content"].size(), 1u);
    }
}

} // namespace
} // namespace quorv::test
