// A synthetic library for benchmarks: QUORV_BENCH_CLIPS clips (100,000 by default) of one
// root, each ready with metadata search text of 1 to 4 KB (ending in "reel0" to "reel9", by
// clip number modulo 10) and twelve stills with a random
// unit embedding of the current model; optionally the folder rows of the clips' folders and
// the still files themselves on disk (as small files, one folder per clip revision). Built
// in a fresh temporary storage folder, removed with it.
#pragma once

#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/Database/ConnectionPool.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quorv::bench {

class SyntheticCatalogue {
public:
    struct Options {
        int clips = defaultClipCount();
        // Rows in "directories" for the clips' folders.
        bool folderRows = false;
        // A small file for every still, where its path points.
        bool stillFiles = false;
        // Keep every embedding in memory too (for bounds measured against the catalogue).
        bool keepVectors = false;
    };

    static constexpr int kStillsPerClip = 12;
    static const std::string kModel;

    // QUORV_BENCH_CLIPS when set, else 100,000.
    static int defaultClipCount();

    explicit SyntheticCatalogue(Options options);
    ~SyntheticCatalogue();
    SyntheticCatalogue(const SyntheticCatalogue&) = delete;
    SyntheticCatalogue& operator=(const SyntheticCatalogue&) = delete;

    const std::filesystem::path& storage() const { return storage_; }
    Catalogue& catalogue() { return *catalogue_; }
    ConnectionPool& pool() { return *pool_; }
    const std::vector<float>& query() const { return query_; }
    // Every embedding in insertion order, when kept.
    const std::vector<float>& vectors() const { return vectors_; }
    // Closes the catalogue and its pool, leaving the files for another opener.
    void close();

private:
    std::filesystem::path storage_;
    std::unique_ptr<Catalogue> catalogue_;
    std::unique_ptr<ConnectionPool> pool_;
    std::vector<float> query_;
    std::vector<float> vectors_;
};

} // namespace quorv::bench
