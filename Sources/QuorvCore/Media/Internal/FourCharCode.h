// Four-character codes as FFmpeg holds them (codec_tag, least significant byte first) and
// the names shown for them. Internal to Media.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorv::media {

// The code's four characters in reading order ("avc1" for 0x31637661), or nothing when a
// byte lies above 127.
std::optional<std::string> fourCharText(std::uint32_t codecTag);

// The four characters, or the code read most significant character first as an unsigned
// decimal when they are not ASCII.
std::string formatCodeText(std::uint32_t codecTag);

// The short codec name of a video track: "H.264" for avc1, "HEVC" for hvc1, "ProRes" for
// apch/apcn/apco/apcs/ap4h, any other ASCII code as it is, else "Video". A tag of 0 means
// the track has no format description and is named "Video" too.
std::string codecName(std::uint32_t codecTag);

} // namespace quorv::media
