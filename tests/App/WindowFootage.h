// The library the window tests show, generated with ffmpeg and prepared once per test
// program: "Harbour.mov" (landscape) at the top, "A/Portrait.mp4" (portrait), "A/B/a.b.mov",
// "A/B/C/D/E/F/Deep.mp4", and "Broken.mp4", cut short, which preparation marks failed.
// Tests work on a copy (LibraryCopy(windowFootage())).
#pragma once

#include "TestSupport/GeneratedLibrary.h"

namespace quorv::test {

GeneratedLibrary& windowFootage();

} // namespace quorv::test
