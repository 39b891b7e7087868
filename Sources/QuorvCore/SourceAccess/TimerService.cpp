// The timer thread: sleeps until the earliest pending action is due, runs it outside the lock.
#include "QuorvCore/SourceAccess/TimerService.h"

namespace quorv {

TimerService::TimerService()
    : thread_([this](std::stop_token stop) { run(stop); })
{
}

TimerService::~TimerService()
{
    thread_.request_stop();
    thread_.join();
}

void TimerService::after(Clock::duration delay, std::function<void()> action)
{
    {
        std::lock_guard lock(mutex_);
        pending_.emplace(Clock::now() + delay, std::move(action));
    }
    changed_.notify_one();
}

void TimerService::run(std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        if (pending_.empty()) {
            changed_.wait(lock, stop, [&] { return !pending_.empty(); });
            continue;
        }
        const Clock::time_point due = pending_.begin()->first;
        if (Clock::now() < due) {
            // Woken early by a new entry (possibly due sooner) or by the stop request.
            changed_.wait_until(lock, stop, due, [&] { return pending_.begin()->first < due; });
            continue;
        }
        std::function<void()> action = std::move(pending_.begin()->second);
        pending_.erase(pending_.begin());
        lock.unlock();
        action();
        lock.lock();
    }
}

} // namespace quorv
