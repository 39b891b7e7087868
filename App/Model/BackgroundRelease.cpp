#include "App/Model/BackgroundRelease.h"

#include <condition_variable>
#include <deque>
#include <malloc.h>
#include <mutex>
#include <thread>

namespace quorv {

namespace {

class ReleaseThread {
public:
    ReleaseThread() { std::thread([this] { run(); }).detach(); }

    void post(std::shared_ptr<const void> value)
    {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(value));
        }
        ready_.notify_one();
    }

private:
    [[noreturn]] void run()
    {
        for (;;) {
            std::shared_ptr<const void> value;
            bool drained = false;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !queue_.empty(); });
                value = std::move(queue_.front());
                queue_.pop_front();
                drained = queue_.empty();
            }
            value.reset();
            // The allocator keeps freed memory for later allocations: a freed snapshot is
            // tens of megabytes the process would otherwise hold on to until it ends.
            if (drained)
                malloc_trim(0);
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::shared_ptr<const void>> queue_;
};

} // namespace

void releaseInBackground(std::shared_ptr<const void> value)
{
    // Never destroyed: a value can be let go of while the program exits.
    static ReleaseThread* const thread = new ReleaseThread;
    thread->post(std::move(value));
}

} // namespace quorv
