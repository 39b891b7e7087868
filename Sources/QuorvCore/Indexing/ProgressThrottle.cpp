/*
 * Decides by comparing a clock reading with one stored time, which both a passing report and its
 * delivery move forward; an empty clock falls back to the steady clock.
 */
#include "QuorvCore/Indexing/ProgressThrottle.h"

#include <chrono>
#include <utility>

namespace quorv {

double ProgressThrottle::systemUptime()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ProgressThrottle::ProgressThrottle(Clock clock, double intervalSeconds)
    : clock_(clock ? std::move(clock) : Clock(systemUptime)), interval_(intervalSeconds)
{
}

std::optional<double> ProgressThrottle::pass(bool force)
{
    const double now = clock_();
    // With an interval of 0.5 and a last emission at 10.0, a reading of 10.5 is held back and 10.6
    // passes.
    if (!force && now - lastEmission_ <= interval_)
        return std::nullopt;
    lastEmission_ = now;
    return now;
}

void ProgressThrottle::delivered()
{
    lastEmission_ = clock_();
}

} // namespace quorv
