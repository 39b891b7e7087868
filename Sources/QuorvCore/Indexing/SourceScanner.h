// The discovery phase of a run: walks each source breadth-first, records every folder,
// stamps every video file and reconciles it with the catalogue, and closes each source's
// scan as complete only when every read succeeded and the source is still there afterwards.
// Failures to read a source become warnings; every listing and every entry is one
// time-limited source read. Found folders and files are written in batches (across folders)
// by the scan's writer while the walk goes on; however a walk ends, its pending batch is
// written before the scan is closed, so an interrupted process loses at most the batches in
// flight, which the next scan redoes.
#pragma once

#include "QuorvCore/Indexing/FileNameOrder.h"
#include "QuorvCore/Indexing/RunContext.h"
#include "QuorvCore/Indexing/ScanBatching.h"
#include "QuorvCore/Indexing/ScanReads.h"
#include "QuorvCore/Indexing/ScanWriter.h"
#include "QuorvCore/Records/LibraryRoot.h"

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
    bool walk(const SourceFolder& source, ScanWriter& writer, std::stop_token stop);
    // Whether the source is still found where it was after the walk.
    bool foundAgain(const LibraryRoot& root, std::stop_token stop);

    template <class Operation>
    auto sourceRead(const LibraryRoot& root, Operation operation, std::stop_token stop);
    // Warns (below the cap) and logs a failed inspection or reconciliation.
    void entryFailed(const std::filesystem::path& entry, const std::exception& error);

    // Warns about each file the writer could not write and counts the written ones; false
    // when any failed. Rethrows the error of a folder that could not be recorded.
    bool settle(ScanWriter::Outcome outcome);

    const RunContext& context_;
    const ScanReads& reads_;
    const ScanBatching batching_;
    FileNameOrder order_;
};

} // namespace quorv
