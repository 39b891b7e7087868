// The preparation queue of a run: claims queued clips one at a time and prepares each one,
// checking that the clip's revision and its file are still those of the catalogue, reading
// the metadata of a clip without a duration, writing twelve stills and a contact sheet into
// a private staging folder, and moving that folder into "previews/<id>/r<revision>" in one
// step. A clip ends completed, failed (the queue goes on), released for a later run (its
// source timed out or was busy: this queue ends), or released because the run was cancelled.
#pragma once

#include "QuorvCore/Indexing/RunContext.h"
#include "QuorvCore/Media/MediaProcessor.h"
#include "QuorvCore/Records/Clip.h"
#include "QuorvCore/Records/FileStamp.h"
#include "QuorvCore/Records/LibraryRoot.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace quorv {

class ClipPreparer {
public:
    static constexpr int kStillCount = 12;

    struct Settings {
        MediaProcessor media;
        // How long an empty queue waits for discovery to queue more.
        std::chrono::milliseconds idlePause{80};
        // The stamp of a source file as one time-limited source read.
        std::function<FileStamp(const std::filesystem::path& file, const LibraryRoot& root, std::stop_token stop)> stamp;
        // Called right after the forced report of each claimed clip.
        std::function<void(const Clip& claimed)> claimReported;
    };

    ClipPreparer(const RunContext& context, const Settings& settings);

    // Works the queue of one source (`rootID`), or of all local sources, until it is empty
    // and discovery is finished, or until a clip meets a busy or timed-out source. Throws
    // Cancelled (the claimed clip released first) and the catalogue's errors of claiming,
    // reading the roots, releasing, failing or marking a source offline.
    void processQueue(const std::optional<std::string>& rootID, std::stop_token stop);

private:
    enum class Outcome { completed, stale };

    // Handles one claimed clip; false when this queue ends for the run.
    bool handleClaimed(const Clip& clip, std::stop_token stop);
    // The preparation steps up to the completion; throws whatever ends the clip otherwise.
    Outcome prepare(const Clip& clip, const LibraryRoot& root, const std::filesystem::path& file,
                    const std::filesystem::path& staging, std::stop_token stop);
    // Throws ContentAccessError(sourceChanged) unless the file still has the clip's stamp.
    void requireUnchangedFile(const Clip& clip, const LibraryRoot& root, const std::filesystem::path& file,
                              std::stop_token stop) const;

    const RunContext& context_;
    const Settings& settings_;
};

} // namespace quorv
