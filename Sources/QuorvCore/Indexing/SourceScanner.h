// The discovery phase of a run: walks each source breadth-first, records every folder,
// stamps every video file and reconciles it with the catalogue, and closes each source's
// scan as complete only when every read succeeded and the source is still there afterwards.
// Failures to read a source become warnings; every listing and every entry is one
// time-limited source read. Found files are reconciled in batches (across folders); however
// a walk ends, its pending batch is written before the scan is closed, so an interrupted
// process loses at most the batch in flight, which the next scan redoes.
#pragma once

#include "QuorvCore/Indexing/FileNameOrder.h"
#include "QuorvCore/Indexing/RunContext.h"
#include "QuorvCore/Indexing/ScanBatching.h"
#include "QuorvCore/Indexing/ScanReads.h"
#include "QuorvCore/Records/DiscoveredFile.h"
#include "QuorvCore/Records/LibraryRoot.h"

#include <chrono>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

namespace quorv {

// A source of the run with the folder where it was found for this run.
struct SourceFolder {
    LibraryRoot root;
    std::filesystem::path folder;
};

class SourceScanner {
public:
    // Warnings about single entries stop being added once the run holds this many warnings.
    static constexpr std::size_t kEntryWarningCap = 100;

    SourceScanner(const RunContext& context, const ScanReads& reads, ScanBatching batching = {});

    // Scans the sources one after another. However it ends, discovery is marked finished.
    // Throws Cancelled (checked before each folder and entry) or a catalogue error of
    // opening, recording a folder or closing a scan; a begun scan is then closed incomplete
    // and later sources are not scanned.
    void scan(const std::vector<SourceFolder>& sources, std::stop_token stop);

private:
    void scanSource(const SourceFolder& source, std::stop_token stop);
    // Walks the source's folders; false when anything was left unread or unrecorded.
    bool walk(const SourceFolder& source, const std::string& scanID, std::stop_token stop);
    // Whether the source is still found where it was after the walk.
    bool foundAgain(const LibraryRoot& root, std::stop_token stop);

    template <class Operation>
    auto sourceRead(const LibraryRoot& root, Operation operation, std::stop_token stop);
    // Warns (below the cap) and logs a failed inspection or reconciliation.
    void entryFailed(const std::filesystem::path& entry, const std::exception& error);

    // Queues a found file for reconciliation; writes the batch when it is full or due.
    // False when a written file failed.
    bool reconcileLater(const std::string& rootID, const std::filesystem::path& entry, DiscoveredFile file,
                        const std::string& scanID);
    // Writes the batch once its first file has waited long enough; false when a file failed.
    bool reconcileIfDue(const std::string& rootID, const std::string& scanID);
    // Writes the pending batch, warning for each file that failed; false when any did.
    bool reconcilePending(const std::string& rootID, const std::string& scanID);

    const RunContext& context_;
    const ScanReads& reads_;
    const ScanBatching batching_;
    FileNameOrder order_;
    // The files found and not yet reconciled, with the entries they were found at.
    std::vector<DiscoveredFile> pending_;
    std::vector<std::filesystem::path> pendingEntries_;
    std::chrono::steady_clock::time_point firstPending_;
};

} // namespace quorv
