#include "QuorvCore/Support/ISO8601.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorv {
namespace {

TEST(ISO8601, ReadsInternetTimestamps)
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
        EXPECT_EQ(parseISO8601Timestamp(c.text, c.allowFraction), c.seconds);
    }
}

} // namespace
} // namespace quorv
