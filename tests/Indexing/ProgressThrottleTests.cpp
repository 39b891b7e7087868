// The report throttle against a clock the test moves.
#include "QuorvCore/Indexing/ProgressThrottle.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quorv {
namespace {

// One throttle runs through the whole table, so the order of the steps matters. A refused report
// does not restart the wait: after the forced pass at 100.25, the refusal at 100.35 leaves the
// start where it was, and 100.51 passes because it is 0.26 s later.
TEST(ProgressThrottle, UnforcedReportsPassOnlyAfterMoreThanTheInterval)
{
    struct Step {
        const char* name;
        double clock;
        bool force;
        bool passes;
    };
    // Each step is measured from the last report that passed, whatever became of it.
    const std::vector<Step> steps = {
        {"first report ever, unforced", 100.0, false, true},
        {"0.25 s later: suppressed", 100.25, false, false},
        {"forced right away", 100.25, true, true},
        {"0.1 s after the forced one", 100.35, false, false},
        {"0.26 s after the forced one", 100.51, false, true},
        {"forced at the same moment", 100.51, true, true},
        {"clock unchanged, unforced", 100.51, false, false},
        {"0.25 s after the last pass", 100.76, false, false},
        {"just over 0.25 s after it", 100.7601, false, true},
    };
    double clock = 0;
    // The clock is captured by reference, so assigning the variable moves the throttle's time.
    ProgressThrottle throttle([&] { return clock; }, 0.25);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        clock = step.clock;
        const std::optional<double> passed = throttle.pass(step.force);
        EXPECT_EQ(passed.has_value(), step.passes);
        if (passed) {
            EXPECT_EQ(*passed, step.clock);
        }
    }
}

TEST(ProgressThrottle, TheIntervalCountsFromTheEndOfTheLastDelivery)
{
    double clock = 100.0;
    ProgressThrottle throttle([&] { return clock; }, 0.25);
    ASSERT_TRUE(throttle.pass(false));
    // Building and delivering that report took 0.4 s.
    clock = 100.4;
    // Moves the start of the wait from 100.0 to 100.4. Without it the unforced report at 100.6
    // would pass.
    throttle.delivered();
    clock = 100.6;
    EXPECT_FALSE(throttle.pass(false)) << "0.6 s after it passed, but only 0.2 s of work since it was delivered";
    // Now 0.26 s after the delivery, just over the interval.
    clock = 100.66;
    EXPECT_TRUE(throttle.pass(false));
    EXPECT_TRUE(throttle.pass(true)) << "forced reports never wait";
}

TEST(ProgressThrottle, AStartingClockBelowTheIntervalHoldsUnforcedReports)
{
    // With nothing passed yet, the wait behaves as if it began at clock zero: 0.2 is below 0.25,
    // so the first unforced report is held, while a first one at 100.0 passes.
    double clock = 0.2;
    ProgressThrottle throttle([&] { return clock; }, 0.25);
    EXPECT_FALSE(throttle.pass(false));
    EXPECT_TRUE(throttle.pass(true));
}

} // namespace
} // namespace quorv
