// The address forms agents see: application links under "quorvane://" (opened by the
// window's URL handler at a moment of a clip, or on a shotlist) and resource addresses
// under "quorv://" (read back through resources/read).
//
//   quorvane://clip/<clip id>?t=<seconds>     quorvane://shotlist/<shotlist id>
//   quorv://library/stats                     quorv://clip/<clip id>/metadata
//   quorv://clip/<clip id>/contact-sheet      quorv://clip/<clip id>/frame/<still id>
//   quorv://job/<job id>/frame/<still id>
#pragma once

#include <string>
#include <string_view>

namespace quorv::QuorvMCP {

inline constexpr std::string_view kStatsURI = "quorv://library/stats";

// Seconds as the shortest text that reads back as the same double, always with a fraction
// or an exponent: 0 → "0.0", 61 → "61.0", 12.5 → "12.5", 0.00005 → "5e-05". Throws
// JSONEncodingError for a value that is not finite.
std::string secondsText(double seconds);

std::string clipOpenURL(std::string_view clipID, double seconds);
std::string shotlistOpenURL(std::string_view shotlistID);
std::string contactSheetURI(std::string_view clipID);
std::string clipFrameURI(std::string_view clipID, std::string_view frameID);
std::string jobFrameURI(std::string_view jobID, std::string_view frameID);

} // namespace quorv::QuorvMCP
