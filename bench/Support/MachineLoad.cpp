/*
 * Formats the first two figures of /proc/loadavg with the hardware thread count, or returns a
 * fixed text when they can't be read.
 */
#include "Support/MachineLoad.h"

#include <fmt/format.h>

#include <fstream>
#include <thread>

namespace quorv::bench {

std::string machineLoad()
{
    std::ifstream in("/proc/loadavg");
    double oneMinute = 0;
    double fiveMinutes = 0;
    if (!(in >> oneMinute >> fiveMinutes))
        return "load average unknown";
    return fmt::format("load average {:.1f} (1 min), {:.1f} (5 min) on {} cores", oneMinute, fiveMinutes,
                       std::thread::hardware_concurrency());
}

} // namespace quorv::bench
