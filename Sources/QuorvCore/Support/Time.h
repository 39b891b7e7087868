// Wall-clock times as the catalogue stores them: seconds since 1970 as a double.
#pragma once

namespace quorv {

// The current time in seconds since 1970, with sub-second precision.
double nowSeconds();

} // namespace quorv
