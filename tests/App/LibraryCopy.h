// A prepared library of generated clips, made once per test program and copied for each
// test: the copy's storage folder holds the catalogue and the stills, its source is the
// original's footage folder (shared, read-only to the tests).
#pragma once

#include "TestSupport/TempDir.h"

#include <filesystem>
#include <string>

namespace quorv::test {

class GeneratedLibrary;

class LibraryCopy {
public:
    // Three clips, "a.mp4", "b.mp4" and "folder/c.mp4", each ready with twelve stills.
    LibraryCopy();
    // A copy of that prepared library's storage folder.
    explicit LibraryCopy(const GeneratedLibrary& prepared);

    const std::filesystem::path& storage() const { return storage_; }
    static const std::filesystem::path& footage();
    static const std::filesystem::path& modelFolder();
    static std::string clipID(const std::string& relativePath);

private:
    TempDir dir_;
    std::filesystem::path storage_;
};

} // namespace quorv::test
