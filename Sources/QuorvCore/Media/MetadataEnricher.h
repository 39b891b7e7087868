// Fills in stored metadata for ready clips that have none for their current revision, one
// clip after another, reading each file under the source-read limits so that it yields to
// preparation runs on the same source. A clip that cannot be read now is left for a later
// run; only stored clips are reported.
#pragma once

#include "QuorvCore/Records/MediaMetadata.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stop_token>

namespace quorv {

class Catalogue;

class MetadataEnricher {
public:
    // Reads one file's metadata; MediaProcessor::metadata unless a caller substitutes its own.
    using Reader = std::function<MediaMetadata(const std::filesystem::path& file, std::stop_token stop)>;

    struct Options {
        // Time limit of each file's media read.
        std::chrono::milliseconds readLimit{30'000};
        Reader reader;
    };

    MetadataEnricher(Catalogue& catalogue, Options options);
    explicit MetadataEnricher(Catalogue& catalogue);

    // Walks one snapshot of the library and stores metadata for each ready clip without any,
    // calling `update` after each store. Clips removed meanwhile, unavailable or busy
    // sources, moved or unreadable files are skipped. Throws Cancelled when the stop was
    // requested (what was stored stays), and the errors of reading the snapshot or of a
    // stored-metadata lookup other than a vanished clip. Runs are serialised.
    void run(const std::function<void()>& update, std::stop_token stop);

private:
    Catalogue& catalogue_;
    Options options_;
    // Held for a whole run: one run at a time.
    std::mutex runMutex_;
};

} // namespace quorv
