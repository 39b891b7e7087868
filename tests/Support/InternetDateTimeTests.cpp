// Parsing and writing the internet date-time form with whole seconds.
#include "QuorvCore/Support/InternetDateTime.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(parseInternetDateTime(c.text), c.seconds);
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
