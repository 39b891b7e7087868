/*
 * Reads the system clock, so a later call can return a smaller value after a clock adjustment.
 */
#include "QuorvCore/Support/Time.h"

#include <chrono>

namespace quorv {

double nowSeconds()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace quorv
