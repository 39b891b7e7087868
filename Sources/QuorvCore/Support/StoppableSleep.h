// A pause that ends early when its work is stopped, for polling loops and retry waits.
#pragma once

#include <chrono>
#include <stop_token>

namespace quorv {

// Waits for the duration, or less when a stop is requested on the token (at once when it
// already was). Returns true when the wait ended because of the stop.
bool sleepUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop);

} // namespace quorv
