// A prepared library for the organisation tests, made once per test program and copied for
// each test like LibraryCopy: "Trips/beach.mov" (3 s), "clip.final.mov" (2 s), "ten.mp4"
// (10 s), "sixty.mp4" (60 s) and "two.mp4" (2 s), each ready with twelve stills, and
// "later.mp4" (1 s), scanned but not prepared.
#pragma once

#include "TestSupport/TempDir.h"

#include <filesystem>
#include <string>

namespace quorv::test {

class ShotLibrary {
public:
    ShotLibrary();

    const std::filesystem::path& storage() const { return storage_; }
    static std::string clipID(const std::string& relativePath);

private:
    TempDir dir_;
    std::filesystem::path storage_;
};

} // namespace quorv::test
