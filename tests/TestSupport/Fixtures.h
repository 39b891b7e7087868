// Shared test fixtures: the read-only reference data beside the project, and small video
// files made with the ffmpeg command, cached per build tree so each is made once per run.
#pragma once

#include <filesystem>
#include <string>

namespace quorv::test {

// A path inside ../shared (media samples, CLIP reference data).
std::filesystem::path sharedPath(const std::filesystem::path& relative);

// Runs `ffmpeg -y -hide_banner -loglevel error <arguments> <output>` once for this exact
// argument text and file name, and returns the cached output file. `fileName` picks the
// container by its extension ("clip.mp4", "clip.mov"). Throws when ffmpeg fails.
std::filesystem::path generatedMedia(const std::string& arguments, const std::string& fileName);

// A small test-pattern clip: `seconds` long, `width`x`height`, H.264 at 25 fps, no audio.
std::filesystem::path testPatternClip(double seconds = 2.0, int width = 320, int height = 180,
                                      const std::string& fileName = "pattern.mp4");

// Runs a shell command and returns its exit status (for fixtures that need other tools).
int runCommand(const std::string& command);

} // namespace quorv::test
