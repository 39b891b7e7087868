/*
 * Waits on a private condition variable that nothing notifies, leaving the timeout and the stop
 * token to end the wait.
 */
#include "QuorvCore/Support/StoppableSleep.h"

#include <condition_variable>
#include <mutex>

namespace quorv {

bool sleepUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any neverNotified;
    std::unique_lock lock(mutex);
    // The constant false sends a spurious wake-up back to waiting.
    neverNotified.wait_for(lock, stop, duration, [] { return false; });
    return stop.stop_requested();
}

} // namespace quorv
