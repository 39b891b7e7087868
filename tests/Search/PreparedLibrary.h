// A real catalogue for the retrieval and discovery tests: clips seeded with plain SQL, each
// with stills that are real JPEG files in the storage folder, and the tiny CLIP model linked
// into a model folder of its own.
#pragma once

#include "Catalogue/CatalogueFixture.h"
#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Search/RetrievalService.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorv::test {

class PreparedLibrary {
public:
    PreparedLibrary();

    Catalogue& catalogue() { return *catalogue_; }
    ConnectionPool& pool() { return *pool_; }
    const std::filesystem::path& modelFolder() const { return modelFolder_; }
    RetrievalOptions options() const { return {modelFolder_}; }

    void addRoot(const std::string& id, bool available = true);
    // A clip `id` at "<id>.mov" of the given job state and duration, with one still per time
    // (actual and requested time alike), each a real JPEG under "previews/<id>/".
    Clip addClip(const std::string& id, const std::string& rootID, double duration,
                 const std::vector<double>& stillTimes, const std::string& jobState = "ready");
    std::vector<PreviewFrame> stills(const std::string& clipID) const { return catalogue_->frames(clipID); }

    // Soft-deletes clips the way a scan that no longer finds them does.
    void removeClips(const std::vector<std::string>& ids);
    // Gives a clip a new revision, as a rescan of changed content does.
    void bumpRevision(const std::string& id);
    // Every file under "shot-previews/", storage-relative.
    std::set<std::string> shotPreviewFiles() const;

private:
    CatalogueFolder folder_;
    TempDir modelDir_;
    std::filesystem::path modelFolder_;
    std::optional<Catalogue> catalogue_;
    std::unique_ptr<ConnectionPool> pool_;
};

} // namespace quorv::test
