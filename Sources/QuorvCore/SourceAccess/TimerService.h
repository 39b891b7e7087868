// One thread that runs short actions once their time has come. Every deadline of the
// source-read governor is armed here, so time limits never cost a thread each.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <map>
#include <thread>

namespace quorv {

class TimerService {
public:
    using Clock = std::chrono::steady_clock;

    TimerService();
    // Stops the thread; actions not yet due are dropped without running.
    ~TimerService();
    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;

    // Runs `action` on the timer thread once `delay` has passed. Actions are never disarmed
    // and must be quick: they run one after another on the one thread.
    void after(Clock::duration delay, std::function<void()> action);

private:
    void run(std::stop_token stop);

    // Guards the pending actions, ordered by due time (equal times keep their arming order).
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::multimap<Clock::time_point, std::function<void()>> pending_;

    std::jthread thread_;
};

} // namespace quorv
