/*
 * Runs tables of seconds through two formatting functions, one giving whole seconds and one
 * hundredths. Both cut the remainder off instead of rounding, and both turn negative, NaN and
 * infinite input into zero.
 */
#include "QuorvCore/Catalogue/Timecode.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorv {
namespace {

struct TimecodeCase {
    double seconds;
    const char* expected;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(Timecode, WholeSecondsTruncateAndSwitchToHoursAtOneHour)
{
    const TimecodeCase cases[] = {
        {0, "0:00"}, {59.999, "0:59"}, {60, "1:00"}, {3599.9, "59:59"}, {3600, "1:00:00"},
        {3661, "1:01:01"}, {36000, "10:00:00"}, {-0.5, "0:00"}, {-5, "0:00"}, {kNaN, "0:00"},
        {kInfinity, "0:00"}, {-kInfinity, "0:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(timecode(c.seconds), c.expected);
    }
}

TEST(Timecode, FrameTimecodeFloorsHundredths)
{
    // In binary floating point 0.29 * 100 is slightly below 29, so flooring gives 28, while 0.05 *
    // 100 comes to 5.
    const TimecodeCase cases[] = {
        {0, "0:00.00"}, {59.999, "0:59.99"}, {61.5, "1:01.50"}, {0.29, "0:00.28"}, {3600, "1:00:00.00"},
        {3599.999, "59:59.99"}, {-0.001, "0:00.00"}, {kNaN, "0:00.00"}, {kInfinity, "0:00.00"}, {0.05, "0:00.05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(frameTimecode(c.seconds), c.expected);
    }
}

TEST(Timecode, TimesBeyondAnyMediaStillGiveText)
{
    // These values exceed any 64-bit integer, so their digits are not checked, just that some text
    // comes back.
    EXPECT_FALSE(timecode(1e300).empty());
    EXPECT_FALSE(frameTimecode(1e300).empty());
    EXPECT_FALSE(frameTimecode(std::numeric_limits<double>::max()).empty());
}

} // namespace
} // namespace quorv
