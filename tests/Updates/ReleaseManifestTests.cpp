/*
 * Pins down two separate stages of handling a release manifest. decode turns JSON text into a
 * ReleaseManifest and refuses missing keys, wrong types and unusable URLs, while validate then
 * applies the rules on values to an object already built. The tests start from one valid manifest
 * and spoil one thing at a time, so a failing case points to a single rule. Errors differ by
 * stage: CodingError or the JSON library's parse_error from decode, UpdateFailure from validate.
 */
#include "QuorvCore/Updates/ReleaseManifest.h"

#include "QuorvCore/Support/CodingError.h"
#include "QuorvCore/Updates/UpdateFailure.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace quorv {
namespace {

// Validation compares the scheme, host and port of a manifest's download URL with this one. The
// path plays no part: a case below with the path /q passes although this URL has /quorvane/.
constexpr const char* kConfiguredDownloadURL = "https://downloads.example.com/quorvane/";

// Must satisfy every rule of validate, because the tests change one field of it and put the
// outcome down to that change. Each call returns a fresh object, so changes don't leak between
// cases.
ReleaseManifest validManifest()
{
    return ReleaseManifest{"1.4.0", 42, "2.36.0", "https://downloads.example.com/quorvane/1.4.0.deb",
                           std::string(64, 'a'), "Faster scans."};
}

// Needed for the checksum that uses all sixteen digits, since the std::string fill constructor can
// repeat only a single character.
std::string repeated(std::string_view text, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += text;
    return out;
}

TEST(ReleaseManifest, DecodesAllSixKeysIgnoringOthers)
{
    // The keys come in a different order from the one encode writes, and "channel" is an extra
    // key, so decoding must depend on neither order nor an exact key set.
    const std::string json = R"({"notes":"Faster scans.","sha256":")" + std::string(64, 'a')
        + R"(","downloadURL":"https://downloads.example.com/quorvane/1.4.0.deb","minimumMacOS":"2.36.0",)"
          R"("build":42,"version":"1.4.0","channel":"stable"})";
    EXPECT_EQ(ReleaseManifest::decode(json), validManifest());
    EXPECT_EQ(ReleaseManifest::decode(validManifest().encode()), validManifest());
    // Compares text rather than parsed JSON, because parsing would lose the key order that this
    // line fixes.
    EXPECT_TRUE(validManifest().encode().starts_with(R"({"version":"1.4.0","build":42,"minimumMacOS":"2.36.0",)"));
}

TEST(ReleaseManifest, MissingKeysWrongTypesAndBadURLsAreUndecodable)
{
    const nlohmann::json valid = nlohmann::json::parse(validManifest().encode());
    std::vector<nlohmann::json> documents;
    // Each key yields two bad documents, one without it and one holding null, so null can't pass
    // for a missing or empty value.
    for (const auto& [key, value] : valid.items()) {
        nlohmann::json without = valid;
        without.erase(key);
        documents.push_back(without);
        nlohmann::json nulled = valid;
        nulled[key] = nullptr;
        documents.push_back(nulled);
    }
    // The build must be a JSON integer that fits 64 signed bits: 42.0 is refused although it is
    // whole, and 9223372036854775808 is one above the largest value. The second bad URL looks
    // plausible but has no scheme.
    const std::pair<const char*, nlohmann::json> wrong[] = {
        {"version", 1},
        {"build", "42"},
        {"build", 42.0},
        {"build", 42.5},
        {"build", 9223372036854775808ull},
        {"minimumMacOS", nlohmann::json::array({2, 36, 0})},
        {"downloadURL", "not a url"},
        {"downloadURL", "downloads.example.com/1.4.0.deb"},
        {"sha256", false},
        {"notes", nlohmann::json::object()},
    };
    for (const auto& [key, value] : wrong) {
        nlohmann::json changed = valid;
        changed[key] = value;
        documents.push_back(changed);
    }
    documents.push_back(nlohmann::json::array());
    for (const nlohmann::json& document : documents) {
        SCOPED_TRACE(document.dump());
        EXPECT_THROW(ReleaseManifest::decode(document.dump()), CodingError);
    }
    // Text that isn't JSON at all surfaces as the parser's own exception, so callers of decode
    // have two exception types to expect.
    EXPECT_THROW(ReleaseManifest::decode("{\"version\":"), nlohmann::json::parse_error);
    // Decoding checks types and URL form, not meaning: version "x", empty strings, plain http and
    // the smallest 64-bit build all get through here. Refusing such values is left to validate.
    EXPECT_EQ(ReleaseManifest::decode(R"({"version":"x","build":-9223372036854775808,"minimumMacOS":"",)"
                                      R"("downloadURL":"http://h/","sha256":"","notes":""})")
                  .build,
              std::numeric_limits<std::int64_t>::min());
}

TEST(ReleaseManifest, ValidationAppliesEveryRule)
{
    // Clusters of several code points each: an accented letter, a flag, a family joined by ZWJ.
    const std::string_view clusters[] = {"e\xcc\x81", "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7",
                                         "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7"};
    // Cycles through the three clusters, which hold 2, 2 and 3 code points. 16,000 clusters
    // therefore make 5,333 full rounds plus one, or 37,333 code points, so a limit counted in code
    // points or bytes would wrongly refuse the longest valid notes.
    const auto notesOf = [&](std::size_t count) {
        std::string notes;
        for (std::size_t i = 0; i < count; ++i)
            notes += clusters[i % 3];
        return notes;
    };

    struct Case {
        const char* name;
        std::function<void(ReleaseManifest&)> change;
        bool valid;
    };
    // Each row breaks or bends one rule. The host must match whole, so a longer name that merely
    // begins with it fails, but letter case is ignored. The upper-case checksum is 63 + 1 = 64
    // characters long, so only the letter case can be what refuses it.
    const Case cases[] = {
        {"unchanged", [](ReleaseManifest&) {}, true},
        {"build 1", [](ReleaseManifest& m) { m.build = 1; }, true},
        {"build 0", [](ReleaseManifest& m) { m.build = 0; }, false},
        {"negative build", [](ReleaseManifest& m) { m.build = -3; }, false},
        {"http download", [](ReleaseManifest& m) { m.downloadURL = "http://downloads.example.com/q.deb"; }, false},
        {"download with a user", [](ReleaseManifest& m) { m.downloadURL = "https://u@downloads.example.com/q.deb"; }, false},
        {"download with a fragment", [](ReleaseManifest& m) { m.downloadURL = "https://downloads.example.com/q#x"; }, false},
        {"other host", [](ReleaseManifest& m) { m.downloadURL = "https://evil.example.net/q.deb"; }, false},
        {"host suffix", [](ReleaseManifest& m) { m.downloadURL = "https://downloads.example.com.evil.net/q"; }, false},
        {"host in other letter case", [](ReleaseManifest& m) { m.downloadURL = "https://DOWNLOADS.Example.com/q"; }, true},
        {"explicit 443 against none", [](ReleaseManifest& m) { m.downloadURL = "https://downloads.example.com:443/q"; }, false},
        {"other port", [](ReleaseManifest& m) { m.downloadURL = "https://downloads.example.com:8443/q"; }, false},
        {"sha256 with an upper-case digit", [](ReleaseManifest& m) { m.sha256 = std::string(63, 'a') + "B"; }, false},
        {"sha256 of 63 digits", [](ReleaseManifest& m) { m.sha256 = std::string(63, '0'); }, false},
        {"sha256 of 65 digits", [](ReleaseManifest& m) { m.sha256 = std::string(65, '0'); }, false},
        {"sha256 with a non-hex letter", [](ReleaseManifest& m) { m.sha256 = std::string(63, 'f') + "g"; }, false},
        {"sha256 of every digit", [](ReleaseManifest& m) { m.sha256 = repeated("0123456789abcdef", 4); }, true},
        {"empty notes", [](ReleaseManifest& m) { m.notes.clear(); }, true},
        {"16,000 clusters", [&](ReleaseManifest& m) { m.notes = notesOf(16'000); }, true},
        {"16,001 clusters", [&](ReleaseManifest& m) { m.notes = notesOf(16'001); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseManifest manifest = validManifest();
        c.change(manifest);
        // Only UpdateFailure is caught. An exception of another type leaves the loop and fails the
        // test, even for a case expected to be invalid.
        try {
            manifest.validate(kConfiguredDownloadURL);
            // Reached only when validate returned, so an invalid case that slips through fails
            // here.
            EXPECT_TRUE(c.valid);
        } catch (const UpdateFailure& failure) {
            EXPECT_FALSE(c.valid);
            EXPECT_EQ(failure.code(), UpdateFailure::Code::invalidManifest);
        }
    }
}

TEST(ReleaseManifest, ExplicitPortsMustBeWrittenOnBothSides)
{
    struct Case {
        const char* configured;
        const char* manifest;
        bool valid;
    };
    // Ports are compared as numbers, so 08443 equals 8443, and a colon with nothing after it
    // counts as no port. The default port isn't filled in: 443 written on one side only is a
    // mismatch.
    const Case cases[] = {
        {"https://d.example.com:443/", "https://d.example.com:443/q", true},
        {"https://d.example.com:443/", "https://d.example.com/q", false},
        {"https://d.example.com:8443/", "https://d.example.com:08443/q", true},
        {"https://d.example.com:8443/", "https://d.example.com:8444/q", false},
        {"https://d.example.com/", "https://d.example.com:/q", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.configured) + " / " + c.manifest);
        ReleaseManifest manifest = validManifest();
        manifest.downloadURL = c.manifest;
        if (c.valid)
            EXPECT_NO_THROW(manifest.validate(c.configured));
        else
            EXPECT_THROW(manifest.validate(c.configured), UpdateFailure);
    }
}

} // namespace
} // namespace quorv
