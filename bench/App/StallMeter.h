// The main thread's stalls as a 5 ms precise timer sees them: its longest lateness since the
// last reset.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace quorv::bench {

class StallMeter {
public:
    StallMeter()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, double(since_.nsecsElapsed()) / 1e6 - 5);
            since_.start();
        });
        since_.start();
        timer_.start();
    }
    void reset()
    {
        longest_ = 0;
        since_.start();
    }
    double longest() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer since_;
    double longest_ = 0;
};

} // namespace quorv::bench
