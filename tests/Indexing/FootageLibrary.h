// A real library for the indexing tests: a catalogue in a fresh storage folder and one
// connected source folder of video files, scanned and prepared the way a run would leave it.
#pragma once

#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Records/Clip.h"
#include "TestSupport/TempDir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quorv::test {

class FootageLibrary {
public:
    explicit FootageLibrary(CatalogueOptions options = {});

    Catalogue& catalogue() { return catalogue_; }
    std::filesystem::path storage() const { return dir_ / "store"; }
    std::filesystem::path folder() const { return dir_ / "footage"; }
    const std::string& rootID() const { return rootID_; }

    // Copies a file into the source folder under `name` (folders are made as needed).
    void addFile(const std::filesystem::path& source, const std::string& name);
    // Connects the source folder as the library's one root.
    void connect();
    // Connects the folder when needed, scans it completely, and stores each queued clip's
    // metadata read from its file and marks it ready without stills. Returns the live clips
    // as stored, in relative-path order.
    std::vector<Clip> prepare();
    // The live clip at the relative path; fails the test when there is none.
    Clip clipAt(const std::string& relativePath);

    // Entries of "ranges/<clip id>" (file names), and the staging folders of the storage folder.
    std::vector<std::string> rangeFolders(const std::string& clipID) const;
    std::vector<std::string> stagingFolders() const;

private:
    TempDir dir_;
    Catalogue catalogue_;
    std::string rootID_;
};

} // namespace quorv::test
