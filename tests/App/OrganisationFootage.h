// The library the organisation view tests show, generated with ffmpeg and prepared once per
// test program: "Trips/beach.mov" and "clip02.mp4" … "clip10.mp4", each with twelve stills.
// Tests work on a copy (LibraryCopy(organisationFootage())).
#pragma once

#include "TestSupport/GeneratedLibrary.h"

#include <string>
#include <vector>

namespace quorv::test {

GeneratedLibrary& organisationFootage();

// The relative paths of its clips, "Trips/beach.mov" first.
std::vector<std::string> organisationClipPaths();

} // namespace quorv::test
