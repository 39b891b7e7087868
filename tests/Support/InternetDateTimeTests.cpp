// Parsing the internet date-time forms each caller accepts, and writing whole seconds.
#include "QuorvCore/Support/InternetDateTime.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorv {
namespace {

TEST(InternetDateTime, ParsesWholeSecondFormsWithAZoneAndNothingElse)
{
    const double utc = 1714566896; // 2024-05-01T12:34:56Z
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    const Case cases[] = {
        {"2024-05-01T12:34:56Z", utc},
        {"2024-05-01T14:34:56+02:00", utc},
        {"2024-05-01T14:34:56+0200", utc},
        {"2024-05-01T07:04:56-05:30", utc},
        {"1969-12-31T23:59:59Z", -1},
        {"2024-02-29T00:00:00Z", 1709164800},
        {"2024-05-01T12:34:56.500Z", std::nullopt},
        {"2024-05-01T12:34:56", std::nullopt},
        {"2024-05-01 12:34:56Z", std::nullopt},
        {"2024-05-01", std::nullopt},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2024-13-01T00:00:00Z", std::nullopt},
        {"2024-05-01T24:00:00Z", std::nullopt},
        {"2024-05-01T12:34:56+2:00", std::nullopt},
        {"2024-05-01T12:34:56+02:00 ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseInternetDateTime(c.text, {.compactOffset = true}), c.seconds);
    }
}

TEST(InternetDateTime, ReadsFractionalSecondsOnlyWhenAllowedAndOffsetsOnlyWithAColon)
{
    struct Case {
        const char* text;
        bool allowFraction;
        std::optional<double> seconds;
    };
    const std::vector<Case> cases = {
        {"1970-01-01T00:00:00Z", false, 0.0},
        {"2024-05-01T12:00:00Z", false, 1714564800.0},
        {"2024-05-01T14:30:00+02:30", false, 1714564800.0},
        {"2024-05-01T09:00:00-03:00", false, 1714564800.0},
        {"2024-05-01T12:00:00.250Z", true, 1714564800.25},
        {"2024-05-01T12:00:00.250Z", false, std::nullopt},
        {"2024-05-01T12:00:00Z", true, 1714564800.0},
        {"2024-02-29T00:00:00Z", false, 1709164800.0},
        {"2023-02-29T00:00:00Z", false, std::nullopt},
        {"2024-05-01", false, std::nullopt},
        {"2024-05-01T12:00Z", false, std::nullopt},
        {"2024-05-01T12:00:00", false, std::nullopt},
        {"2024-05-01 12:00:00Z", false, std::nullopt},
        {"2024-05-01T24:00:00Z", false, std::nullopt},
        {"2024-05-01T12:00:00.Z", true, std::nullopt},
        {"2024-05-01T12:00:00Zjunk", false, std::nullopt},
        {"2024-05-01T12:00:00+0200", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseInternetDateTime(c.text, {.fractionalSeconds = c.allowFraction}), c.seconds);
    }
}

TEST(InternetDateTime, WritesUTCWithWholeSeconds)
{
    EXPECT_EQ(formatInternetDateTime(1714566896.9), "2024-05-01T12:34:56Z");
    EXPECT_EQ(formatInternetDateTime(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(formatInternetDateTime(-0.5), "1969-12-31T23:59:59Z");
}

} // namespace
} // namespace quorv
