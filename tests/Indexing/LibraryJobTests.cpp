// The JSON form of a job record: every key written, absent optionals left out, and strict
// decoding of what is required.
#include "QuorvCore/Indexing/LibraryJob.h"

#include "QuorvCore/Support/CodingError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace quorv {
namespace {

using ::testing::ResultOf;
using ::testing::Throws;

// A finished range job with its clip fields and one still filled in, which gives the tests
// optionals that are present and a nested frame to damage. The message stays unset.
LibraryJob completedRange()
{
    LibraryJob job;
    job.id = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    job.kind = "range";
    job.state = "completed";
    job.clipID = "C1";
    job.revision = 3;
    job.start = 0.5;
    job.end = 2.25;
    // Filled by position: id, assetID, ordinal, requested, actual, path. Reordering the fields of
    // the frame type would change what these values mean.
    job.frames = {{"F1", "C1", 0, 0.5234375, 0.52, "ranges/C1/3-X/frame-00.jpg"}};
    return job;
}

TEST(LibraryJobJSON, WritesEveryKeyAndLeavesAbsentOptionalsOut)
{
    LibraryJob refresh;
    refresh.id = "R";
    refresh.kind = "refresh";
    refresh.progress = 4;
    refresh.total = 9;
    refresh.warnings = {"Footage: Could not read x"};
    refresh.added = 1;
    refresh.renamed = 2;
    // Comparing the whole object also catches extra keys, such as a clip ID or message written as
    // null. The state, removed and changed were never assigned, so their defaults must still be
    // written.
    EXPECT_EQ(nlohmann::json(refresh), nlohmann::json::parse(R"({
        "id": "R", "kind": "refresh", "state": "running", "frames": [], "progress": 4, "total": 9,
        "warnings": ["Footage: Could not read x"], "added": 1, "removed": 0, "changed": 0, "renamed": 2})"));

    const LibraryJob range = completedRange();
    const nlohmann::json written = range;
    EXPECT_EQ(written.at("frames").at(0), nlohmann::json::parse(R"({"id": "F1", "assetID": "C1", "ordinal": 0,
        "requested": 0.5234375, "actual": 0.52, "path": "ranges/C1/3-X/frame-00.jpg"})"));
    EXPECT_EQ(written.at("revision"), 3);
    EXPECT_EQ(written.get<LibraryJob>(), range);
    EXPECT_EQ(nlohmann::json(refresh).get<LibraryJob>(), refresh);
}

TEST(LibraryJobJSON, RefusesWhatCannotBeARecord)
{
    // Matches only when both the exception type and its code agree, so a library exception from
    // the JSON parser does not count as a refusal.
    const auto codingError = [](CodingError::Code code) {
        return Throws<CodingError>(ResultOf([](const CodingError& e) { return e.code(); }, code));
    };
    struct Case {
        const char* name;
        void (*change)(nlohmann::json&);
        CodingError::Code expected;
    };
    const Case cases[] = {
        {"missing state", [](nlohmann::json& j) { j.erase("state"); }, CodingError::Code::missingValue},
        {"missing frames", [](nlohmann::json& j) { j.erase("frames"); }, CodingError::Code::missingValue},
        {"fractional count", [](nlohmann::json& j) { j["added"] = 1.5; }, CodingError::Code::wrongType},
        {"revision as text", [](nlohmann::json& j) { j["revision"] = "3"; }, CodingError::Code::wrongType},
        {"frame without path", [](nlohmann::json& j) { j["frames"][0].erase("path"); },
         CodingError::Code::missingValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh copy, so a key erased by one case cannot cause the error
        // expected of the next.
        nlohmann::json json = completedRange();
        c.change(json);
        EXPECT_THAT([&] { json.get<LibraryJob>(); }, codingError(c.expected));
    }

    LibraryJob infinite = completedRange();
    // The JSON library itself would dump infinity as null without complaint, so the error has to
    // come from the job's own conversion.
    infinite.end = std::numeric_limits<double>::infinity();
    EXPECT_THAT([&] { nlohmann::json(infinite).dump(); }, codingError(CodingError::Code::nonFiniteNumber));
}

} // namespace
} // namespace quorv
