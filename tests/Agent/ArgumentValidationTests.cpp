/*
 * Checks how tool arguments are validated against the input schemas of the tool catalogue, and how
 * search filters are then read from JSON. Most checks are tables of input and exact message, where
 * an empty message means the input is accepted. The argument table looks up each tool's real
 * schema by name, so a change to a limit or a required member in the catalogue shows up here. The
 * filter tests call parseFilters directly, without validating first, and so also cover values a
 * schema would refuse.
 */
#include "QuorvCore/Agent/ArgumentValidation.h"
#include "QuorvCore/Agent/MCPError.h"
#include "QuorvCore/Agent/ToolCatalogue.h"

#include <gtest/gtest.h>

namespace quorv {
namespace {

// Throws on an unknown name, so a misspelt tool in a table fails loudly instead of being checked
// against no schema at all.
nlohmann::json inputSchema(const std::string& tool)
{
    for (const auto& entry : QuorvMCP::tools())
        if (entry["name"] == tool)
            return entry["inputSchema"];
    throw std::runtime_error("no tool " + tool);
}

// The message of the validation failure, or "" when the arguments pass.
std::string validationMessage(const std::string& tool, const nlohmann::json& arguments)
{
    try {
        QuorvMCP::validate(arguments, inputSchema(tool), "arguments");
        return "";
    } catch (const MCPError& error) {
        // Every refused case also passes through these two checks, so the tables need to list only
        // the detail: "Missing arguments.title" must appear in what() as "Invalid params: Missing
        // arguments.title".
        EXPECT_EQ(error.kind(), MCPError::Kind::invalidParams);
        EXPECT_EQ(std::string(error.what()), "Invalid params: " + error.detail());
        return error.detail();
    }
}

// Arguments for create_shotlist that are valid apart from what the caller puts in shots. The same
// shot is repeated count times, and a count of 0 gives an empty list.
nlohmann::json shots(std::size_t count, const nlohmann::json& shot)
{
    return nlohmann::json{{"title", "T"}, {"idempotency_key", "k"}, {"shots", nlohmann::json(std::vector(count, shot))}};
}

// Validation stops at its first problem, so these messages also fix the order of the checks: type
// before enum, missing members before unknown ones, and missing members in the order the schema
// requires them. Paths name nested members with dots and list items with an index, as in
// arguments.shots[0].duration.
TEST(ArgumentValidation, ReportsTheFirstProblemWithItsPath)
{
    const nlohmann::json goodShot = {{"clip_id", "C"}, {"revision", 1}, {"start", 0}, {"duration", 1.5}};
    // One shot equal to goodShot except for the given members, so that a refusal can come only
    // from the changed value.
    auto shot = [&](const nlohmann::json& changes) {
        nlohmann::json s = goodShot;
        s.update(changes);
        return shots(1, s);
    };
    // This shot has two faults, a missing revision and an unknown zzz. The case using it expects
    // the missing member to be the one reported.
    auto withoutRevision = goodShot;
    withoutRevision.erase("revision");
    withoutRevision["zzz"] = 1;

    struct Case {
        const char* name;
        std::string tool;
        nlohmann::json arguments;
        // Compared in full, not as a prefix; empty when the arguments must pass.
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no arguments needed", "library_stats", nlohmann::json::object(), ""},
        {"missing required", "get_clip_metadata", nlohmann::json::object(), "Missing arguments.clip_id"},
        {"unknown member", "get_clip_metadata", {{"clip_id", "C"}, {"foo", 1}}, "Unknown arguments.foo"},
        {"unknown member of a tool without arguments", "library_stats", {{"x", 1}}, "Unknown arguments.x"},
        {"limit below", "search_library", {{"limit", 0}}, "arguments.limit is below the minimum"},
        {"limit above", "search_library", {{"limit", 101}}, "arguments.limit is above the maximum"},
        {"limit as float", "search_library", nlohmann::json::parse(R"({"limit": 5.0})"), "arguments.limit must be integer"},
        {"large offset passes", "search_library", {{"offset", 5000000}}, ""},
        {"negative offset", "search_library", {{"offset", -1}}, "arguments.offset is below the minimum"},
        {"integer seconds are a number", "get_frame", {{"clip_id", "C"}, {"seconds", 3}}, ""},
        {"string seconds", "get_frame", {{"clip_id", "C"}, {"seconds", "3"}}, "arguments.seconds must be number"},
        {"query of 2000", "search_library", {{"query", std::string(2000, 'a')}}, ""},
        {"query of 2001", "search_library", {{"query", std::string(2001, 'a')}}, "arguments.query is too long"},
        {"2000 multi-byte graphemes", "search_library", {{"query", [] {
             std::string text;
             // The text comes to 6000 bytes and 4000 code points yet passes the limit that 2001
             // plain letters exceed, so the length must be counted in graphemes.
             for (int i = 0; i < 2000; ++i)
                 text += "e\xCC\x81"; // e + combining acute: one grapheme, three bytes
             return text;
         }()}}, ""},
        {"unsupported mode", "search_library", {{"mode", "semantic"}}, "Unsupported arguments.mode"},
        {"type before enum", "search_library", {{"mode", 1}}, "arguments.mode must be string"},
        {"nested enum", "search_library", {{"filters", {{"codec", "AV1"}}}}, "Unsupported arguments.filters.codec"},
        {"nested unknown", "search_library", {{"filters", {{"tags", "x"}}}}, "Unknown arguments.filters.tags"},
        {"nested minimum", "search_library", {{"filters", {{"min_duration", -1}}}},
         "arguments.filters.min_duration is below the minimum"},
        {"filters not an object", "search_library", {{"filters", "x"}}, "arguments.filters must be object"},
        {"good shot", "create_shotlist", shots(1, goodShot), ""},
        {"zero duration", "create_shotlist", shot({{"duration", 0}}), "arguments.shots[0].duration must exceed the minimum"},
        {"zero revision", "create_shotlist", shot({{"revision", 0}}), "arguments.shots[0].revision is below the minimum"},
        {"float revision", "create_shotlist", shot({{"revision", 1.0}}), "arguments.shots[0].revision must be integer"},
        {"no shots", "create_shotlist", shots(0, goodShot), "Too few arguments.shots"},
        {"100 shots", "create_shotlist", shots(100, goodShot), ""},
        {"101 shots", "create_shotlist", shots(101, goodShot), "Too many arguments.shots"},
        {"missing before unknown", "create_shotlist", shots(1, withoutRevision), "Missing arguments.shots[0].revision"},
        {"first missing in required order", "create_shotlist", nlohmann::json::object(), "Missing arguments.title"},
        {"shots not a list", "create_shotlist", {{"title", "T"}, {"idempotency_key", "k"}, {"shots", 1}},
         "arguments.shots must be array"},
        {"shot not an object", "create_shotlist", shots(1, "x"), "arguments.shots[0] must be object"},
        {"infinite number", "get_frame", {{"clip_id", "C"}, {"seconds", std::numeric_limits<double>::infinity()}},
         "arguments.seconds must be number"},
    };
    for (const Case& c : cases) {
        // Names the failing row, since all rows share the same assertion line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(validationMessage(c.tool, c.arguments), c.message);
    }
}

TEST(ArgumentValidation, ReadsOnlyKeywordsOfTheRightKind)
{
    // Keywords of the wrong kind are ignored; a schema that is not an object checks nothing.
    const nlohmann::json schema = nlohmann::json::parse(
        R"({"type": 5, "enum": "x", "maxLength": 1.5, "minimum": "0", "properties": [], "required": [1, "b"]})");
    // The text has 13 characters, but a maxLength of 1.5 is no integer limit and is ignored, as
    // are the numeric type and the enum that is not a list.
    EXPECT_NO_THROW(QuorvMCP::validate("anything long", schema, "arguments"));
    // A minimum given as the string "0" does not limit numbers, so -3 passes.
    EXPECT_NO_THROW(QuorvMCP::validate(-3, schema, "arguments"));
    try {
        // In the mixed required list the entry 1 is skipped while "b" still counts; one bad entry
        // does not switch off the whole keyword.
        QuorvMCP::validate(nlohmann::json{{"a", 1}}, schema, "arguments");
        FAIL() << "missing b not reported";
    } catch (const MCPError& error) {
        EXPECT_EQ(error.detail(), "Missing arguments.b");
    }
    EXPECT_NO_THROW(QuorvMCP::validate(nlohmann::json{{"a", 1}}, "not a schema", "arguments"));
    // enum compares kinds: the integer 1 is not the float 1.0.
    EXPECT_THROW(QuorvMCP::validate(1, nlohmann::json::parse(R"({"enum": [1.0]})"), "arguments"), MCPError);
    EXPECT_NO_THROW(QuorvMCP::validate(1, nlohmann::json::parse(R"({"enum": [1]})"), "arguments"));
}

TEST(ParseFilters, FillsFieldsOfTheRightKind)
{
    // A null pointer stands for a call without filters and gives the defaults, just as a value
    // that is not an object does.
    EXPECT_EQ(QuorvMCP::parseFilters(nullptr), SearchFilters{});
    const nlohmann::json notAnObject = "x";
    EXPECT_EQ(QuorvMCP::parseFilters(&notAnObject), SearchFilters{});

    const nlohmann::json filters = nlohmann::json::parse(R"({
        "root_id": "R", "collection_id": "C", "favorites_only": false, "directory": "",
        "codec": "HEVC", "file_type": "mov", "orientation": "portrait", "status": "ready",
        "min_duration": 10, "max_duration": 10.5, "min_long_edge": 1080,
        "date_from": "2024-05-01T12:00:00Z", "date_to": "2024-05-01T12:00:00.250Z"})");
    const SearchFilters parsed = QuorvMCP::parseFilters(&filters);
    EXPECT_EQ(parsed.rootID, "R");
    EXPECT_EQ(parsed.collectionID, "C");
    EXPECT_EQ(parsed.favoritesOnly, false);
    EXPECT_EQ(parsed.directory, "");
    EXPECT_EQ(parsed.codec, "HEVC");
    EXPECT_EQ(parsed.fileType, "mov");
    EXPECT_EQ(parsed.orientation, "portrait");
    EXPECT_EQ(parsed.status, "ready");
    // The JSON holds the integer 10 here and the float 10.5 below; both kinds are accepted for a
    // duration.
    EXPECT_EQ(parsed.minimumDuration, 10.0);
    EXPECT_EQ(parsed.maximumDuration, 10.5);
    EXPECT_EQ(parsed.minimumLongEdge, 1080);
    // Dates become seconds since 1970 in UTC. The second one is 250 ms later, which adds 0.25, a
    // fraction a double holds exactly.
    EXPECT_EQ(parsed.dateFrom, 1714564800.0);
    EXPECT_EQ(parsed.dateTo, 1714564800.25);

    // Members of the wrong kind are skipped without an error, even the date given as a number.
    // 1080.0 is skipped too, because the long edge must be an integer and this is a float.
    const nlohmann::json wrongKinds = nlohmann::json::parse(
        R"({"root_id": 1, "favorites_only": "yes", "min_duration": "10", "min_long_edge": 1080.0, "date_from": 5})");
    EXPECT_EQ(QuorvMCP::parseFilters(&wrongKinds), SearchFilters{});
}

// A date needs a time and a zone, and the day must exist, which rules out 30 February. Bounds are
// compared as instants and may be equal: 14:00 at +02:00 is 12:00 UTC, so that pair passes.
TEST(ParseFilters, RefusesBadDatesAndBoundsInTheWrongOrder)
{
    struct Case {
        const char* filters;
        std::string message;
    };
    const std::vector<Case> cases = {
        {R"({"date_from": "2024-05-01"})", "Dates must be ISO 8601 timestamps"},
        {R"({"date_from": "2024-05-01T12:00:00"})", "Dates must be ISO 8601 timestamps"},
        {R"({"date_from": "bad", "date_to": "also bad"})", "Dates must be ISO 8601 timestamps"},
        {R"({"date_to": "2024-02-30T00:00:00Z"})", "Dates must be ISO 8601 timestamps"},
        {R"({"date_from": "2024-05-01T14:00:00+02:00", "date_to": "2024-05-01T12:00:00Z"})", ""},
        {R"({"min_duration": -1})", "Duration cannot be negative"},
        {R"({"max_duration": -0.5})", "Duration cannot be negative"},
        {R"({"min_duration": 10, "max_duration": 10})", ""},
        {R"({"min_duration": 11, "max_duration": 10})", "Minimum duration exceeds maximum"},
        {R"({"date_from": "2024-05-01T12:00:00Z", "date_to": "2024-05-01T12:00:00Z"})", ""},
        {R"({"date_from": "2024-05-01T12:00:01Z", "date_to": "2024-05-01T12:00:00Z"})", "Start date exceeds end date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filters);
        const nlohmann::json filters = nlohmann::json::parse(c.filters);
        try {
            QuorvMCP::parseFilters(&filters);
            // Reached only when nothing was thrown, so it fails for any row that expects a
            // message.
            EXPECT_EQ("", c.message);
        } catch (const MCPError& error) {
            EXPECT_EQ(error.kind(), MCPError::Kind::invalidParams);
            EXPECT_EQ(error.detail(), c.message);
        }
    }
}

} // namespace
} // namespace quorv
