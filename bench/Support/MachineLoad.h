// The machine's load, printed beside timings: on a shared machine a figure means little
// without it.
#pragma once

#include <string>

namespace quorv::bench {

// "load average 3.2 (1 min), 2.9 (5 min) on 8 cores", from /proc/loadavg.
std::string machineLoad();

} // namespace quorv::bench
