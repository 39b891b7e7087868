#include "QuorvCore/Updates/ReleaseConfiguration.h"

#include "QuorvCore/Support/ResourceFolder.h"
#include "QuorvCore/Support/CodingError.h"
#include "TestSupport/TempDir.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <system_error>

namespace quorv {
namespace {

TEST(ReleaseConfiguration, PublicHTTPSRuleReadsTheURLAsWritten)
{
    struct Case {
        std::optional<std::string> url;
        bool expected;
    };
    const Case cases[] = {
        {std::nullopt, false},
        {"https://downloads.example.com/quorvane/", true},
        {"https://downloads.example.com", true},
        {"https://downloads.example.com:443/x", true},
        {"https://downloads.example.com/x?channel=stable", true},
        {"https://Downloads.EXAMPLE.com/x", true},
        {"https://[2001:db8::1]:8443/x", true},
        {"http://downloads.example.com/x", false},
        {"HTTPS://downloads.example.com/x", false},
        {"Https://downloads.example.com/x", false},
        {"https://user@downloads.example.com/x", false},
        {"https://user:secret@downloads.example.com/x", false},
        {"https://:secret@downloads.example.com/x", false},
        {"https://@downloads.example.com/x", false},
        {"https://downloads.example.com/x#notes", false},
        {"https://downloads.example.com/x#", false},
        {"https:///x", false},
        {"https://:443/x", false},
        {"https:downloads.example.com/x", false},
        {"https://downloads.example.com/a b", false},
        {"https://downloads.example.com:44a/x", false},
        {"/relative/path", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.value_or("(absent)"));
        EXPECT_EQ(ReleaseConfiguration::isPublicHTTPS(c.url), c.expected);
    }
}

TEST(ReleaseConfiguration, DecodesOptionalLocationsAndTellsWhetherChecksCanRun)
{
    struct Case {
        const char* json;
        ReleaseConfiguration expected;
        bool configured;
    };
    const Case cases[] = {
        {R"({"publisher":"Example Films"})", {"Example Films", {}, {}, {}}, false},
        {R"({"publisher":"P","updateManifestURL":"https://u.example.com/m.json"})",
         {"P", "https://u.example.com/m.json", {}, {}}, false},
        {R"({"publisher":"P","downloadURL":"https://d.example.com/"})", {"P", {}, "https://d.example.com/", {}}, false},
        {R"({"publisher":"P","updateManifestURL":"https://u.example.com/m.json","downloadURL":"https://d.example.com/"})",
         {"P", "https://u.example.com/m.json", "https://d.example.com/", {}}, true},
        {R"({"publisher":"P","updateManifestURL":"http://u.example.com/m.json","downloadURL":"https://d.example.com/"})",
         {"P", "http://u.example.com/m.json", "https://d.example.com/", {}}, false},
        {R"({"publisher":"P","updateManifestURL":null,"downloadURL":null,"supportURL":"mailto:help@example.com","extra":[1]})",
         {"P", {}, {}, "mailto:help@example.com"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const ReleaseConfiguration configuration = ReleaseConfiguration::decode(c.json);
        EXPECT_EQ(configuration, c.expected);
        EXPECT_EQ(configuration.isConfigured(), c.configured);
    }
}

TEST(ReleaseConfiguration, AnyMalformedKeyMakesTheWholeDocumentUndecodable)
{
    for (const char* json : {
             R"({})",
             R"({"publisher":null})",
             R"({"publisher":7})",
             R"({"publisher":"P","downloadURL":7})",
             R"({"publisher":"P","downloadURL":"downloads.example.com/x"})",
             R"({"publisher":"P","updateManifestURL":"https://u.example.com/a b"})",
             R"({"publisher":"P","supportURL":""})",
             R"(["publisher"])",
         }) {
        SCOPED_TRACE(json);
        EXPECT_THROW(ReleaseConfiguration::decode(json), CodingError);
    }
    EXPECT_THROW(ReleaseConfiguration::decode(R"({"publisher":"P")"), nlohmann::json::parse_error);
}

TEST(ReleaseConfiguration, EncodesInFieldOrderAndOmitsAbsentLocations)
{
    const ReleaseConfiguration full{"P", "https://u.example.com/m.json", "https://d.example.com/", "https://s.example.com/"};
    EXPECT_EQ(full.encode(), R"({"publisher":"P","updateManifestURL":"https://u.example.com/m.json",)"
                             R"("downloadURL":"https://d.example.com/","supportURL":"https://s.example.com/"})");
    EXPECT_EQ(ReleaseConfiguration::decode(full.encode()), full);

    const ReleaseConfiguration bare{"P", {}, "https://d.example.com/", {}};
    EXPECT_EQ(bare.encode(), R"({"publisher":"P","downloadURL":"https://d.example.com/"})");
}

TEST(ReleaseConfiguration, LoadsFilesAndReportsUnreadableOnes)
{
    test::TempDir folder;
    const auto file = folder / "ReleaseConfiguration.json";
    std::ofstream(file) << R"({"publisher":"Example Films","downloadURL":"https://d.example.com/"})";
    EXPECT_EQ(ReleaseConfiguration::load(file), (ReleaseConfiguration{"Example Films", {}, "https://d.example.com/", {}}));

    try {
        ReleaseConfiguration::load(folder / "missing.json");
        ADD_FAILURE() << "loaded";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
}

TEST(ReleaseConfiguration, ShippedConfigurationNamesThePublisherAndLeavesChecksOff)
{
    const ReleaseConfiguration shipped = ReleaseConfiguration::load(resourceFolder() / "ReleaseConfiguration.json");
    EXPECT_EQ(shipped, (ReleaseConfiguration{"Tarsewick Solutions LLC", {}, {}, {}}));
    EXPECT_FALSE(shipped.isConfigured());
}

} // namespace
} // namespace quorv
