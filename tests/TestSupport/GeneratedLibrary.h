// A real library for the agent tests: a footage folder of ffmpeg-made clips, connected to a
// catalogue in its own storage folder, scanned completely, and prepared clip by clip with
// the media processor (metadata, twelve stills and a contact sheet under
// "previews/<clip id>/r<revision>"), the way a preparation run leaves it. The tiny CLIP model
// of the shared reference data stands by for visual search.
#pragma once

#include "QuorvCore/Catalogue/Catalogue.h"
#include "TestSupport/TempDir.h"

#include <filesystem>
#include <memory>
#include <string>

namespace quorv::test {

class GeneratedLibrary {
public:
    // The footage folder, the library's one root, is called `footageName`.
    explicit GeneratedLibrary(const std::string& footageName = "Footage");

    // Copies the file into the footage folder (intermediate folders made).
    void addFile(const std::filesystem::path& file, const std::string& relativePath);
    // One complete scan of the footage folder, its folders recorded as a scan records them.
    void scan();
    // Prepares every waiting clip, or only the first `limit` claimed; a clip that cannot be
    // read is marked failed.
    void prepare(int limit = 1'000'000);

    Catalogue& catalogue() { return *catalogue_; }
    const std::filesystem::path& storage() const { return storage_; }
    const std::filesystem::path& footage() const { return footage_; }
    const std::string& rootID() const { return rootID_; }
    // A model folder holding links to the shared tiny CLIP model and its tokenizer files.
    const std::filesystem::path& modelFolder() const { return modelFolder_; }
    // The id of the live clip at that relative path; throws when there is none.
    std::string clipID(const std::string& relativePath) const;

private:
    TempDir dir_;
    std::filesystem::path storage_;
    std::filesystem::path footage_;
    std::filesystem::path modelFolder_;
    std::unique_ptr<Catalogue> catalogue_;
    std::string rootID_;
};

} // namespace quorv::test
