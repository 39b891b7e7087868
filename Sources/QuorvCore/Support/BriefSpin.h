// A short busy wait before a thread sleeps on a condition variable. A source read hands work
// to another thread and back, usually for a few microseconds of work; waking a sleeping
// thread costs more than that on a busy machine, so each side first polls for a moment. The
// poll yields its core now and then: on a machine with more runnable threads than cores, the
// thread it waits for may need that very core.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace quorv {

// Polls `flag` for at most `limit`; true as soon as it is set.
inline bool spinUntilSet(const std::atomic<bool>& flag, std::chrono::steady_clock::duration limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        for (int poll = 1; poll <= 64; ++poll) {
            if (flag.load(std::memory_order_acquire))
                return true;
            if (poll % 16 == 0)
                std::this_thread::yield();
#if defined(__x86_64__) || defined(__i386__)
            else
                __builtin_ia32_pause();
#endif
        }
        if (std::chrono::steady_clock::now() >= until)
            return flag.load(std::memory_order_acquire);
    }
}

} // namespace quorv
