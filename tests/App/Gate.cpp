/*
 * Counts and blocks callers under one mutex; once opened the gate stays open, so later callers
 * pass straight through.
 */
#include "Gate.h"

namespace quorv::test {

void Gate::pass(std::stop_token stop, bool honourStop)
{
    std::unique_lock lock(mutex_);
    ++arrived_;
    ++waiting_;
    // A requested stop ends this wait although open_ is still false.
    if (honourStop)
        changed_.wait(lock, stop, [this] { return open_; });
    else
        changed_.wait(lock, [this] { return open_; });
    --waiting_;
}

void Gate::open()
{
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    changed_.notify_all();
}

int Gate::arrived() const
{
    std::lock_guard lock(mutex_);
    return arrived_;
}

int Gate::waiting() const
{
    std::lock_guard lock(mutex_);
    return waiting_;
}

} // namespace quorv::test
