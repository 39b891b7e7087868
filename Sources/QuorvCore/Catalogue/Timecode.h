// Display forms of media times: "m:ss", or "h:mm:ss" from one hour, and the same with
// ".hh" hundredths for stills. Non-finite and negative times show as zero.
#pragma once

#include <string>

namespace quorv {

// Whole seconds, truncated toward zero: 59.999 gives "0:59", 3661 gives "1:01:01".
std::string timecode(double seconds);

// With hundredths, never rounded up: 59.999 gives "0:59.99", 0.29 gives "0:00.28".
std::string frameTimecode(double seconds);

} // namespace quorv
