// Small movies for the media tests, made with the ffmpeg command and cached per build tree,
// plus damaged copies made in a test's own temporary folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace quorv::test {

// 2 s of 320×180 H.264 at 25 fps followed by a stereo AAC track, index at the end.
std::filesystem::path h264WithStereoAudio();
// 1 s of 320×180 HEVC tagged `tag` ("hvc1" or "hev1").
std::filesystem::path hevcClip(const std::string& tag);
// 1 s of 320×180 ProRes 422 in a .mov.
std::filesystem::path proResClip();
// 1 s of 320×180 H.264 whose top-left 40×40 corner is pure red on black, remuxed with a
// quarter-turn display matrix (a=0, b=-1, c=1, d=0).
std::filesystem::path rotatedClip();
// 1 s of stereo AAC with a cover picture, and no video track.
std::filesystem::path audioWithCoverArt();
// 1 s of 320×180 H.264 with a cover picture added before it.
std::filesystem::path videoWithCoverArt();
// 1 s H.264 clip carrying the given ffmpeg metadata options (e.g. "-metadata date=...").
std::filesystem::path clipWithMetadata(const std::string& metadataOptions);
// 60 s of 1920×1080 BT.709 H.264 at 25 fps with a 250-frame GOP, showing saturated colour
// number floor(t) mod 6 of kSaturatedColours during second t.
std::filesystem::path colourSecondsClip();
constexpr std::uint8_t kSaturatedColours[6][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                                  {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

// 4 s of 320×180 H.264 at 25 fps with B-frames and a 50-frame GOP, showing colour number
// N mod 6 of kSaturatedColours in frame N.
std::filesystem::path colourFramesClip();
// The same pictures as HEVC with B-frames referring to B-frames and a 25-frame GOP, in one
// temporal sub-layer or in two (the frames nothing refers to in the second).
std::filesystem::path hevcColourFramesClip(int temporalSubLayers);
// 12 s of the same pictures as H.264 with a 50-frame GOP and its index before the media
// data, so that a copy cut short still opens.
std::filesystem::path faststartColourFramesClip();

// A copy of `source` in `folder` keeping only its first `fraction` of bytes.
std::filesystem::path truncatedCopy(const std::filesystem::path& source, const std::filesystem::path& folder,
                                    double fraction, const std::string& name);

// Quoted for the ffmpeg command line.
std::string quoted(const std::filesystem::path& path);

} // namespace quorv::test
