// The gate every progress report of a run passes: an unforced report goes out only when
// more than the interval passed since the last report that went out was delivered; a forced
// one always does. A report counts from the moment it passes, and again from the end of its
// delivery, so the time a report takes to build and deliver is never counted as time between
// reports. Not synchronised: its owner guards it.
#pragma once

#include <functional>
#include <optional>

namespace quorv {

class ProgressThrottle {
public:
    // Seconds on a monotonic clock.
    using Clock = std::function<double()>;

    // Seconds since boot (CLOCK_MONOTONIC), the clock of reports and elapsed times.
    static double systemUptime();

    ProgressThrottle(Clock clock, double intervalSeconds);

    // The clock reading when the report may go out (remembered as the last one), or nothing.
    std::optional<double> pass(bool force);
    // The report that passed last has been delivered: the interval counts from now.
    void delivered();
    double now() const { return clock_(); }

private:
    Clock clock_;
    double interval_;
    // When the last report passed or was delivered; 0 before the first, so the first always
    // passes.
    double lastEmission_ = 0;
};

} // namespace quorv
