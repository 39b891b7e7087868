// The shotlist views' prepared library, made once per test program and copied for each test:
// "Beach_02.mov" (2.5 s), "A001.mov", "Café.mov" (its name stored decomposed, NFD), "Ten.mp4"
// (10 s), "Diary.mp4" with the notes "BEACH day", each ready, and "Unread.mp4", scanned but
// not yet read (duration 0).
#pragma once

#include "LibraryCopy.h"

#include <string>

namespace quorv::test {

class GeneratedLibrary;

GeneratedLibrary& shotlistFootage();
// The clip id of a file of that library.
std::string shotlistClip(const std::string& relativePath);

inline const char* const kCafeNFD = "Cafe\xCC\x81.mov";

} // namespace quorv::test
