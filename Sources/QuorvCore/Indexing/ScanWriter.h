// The catalogue writes of one source's scan, made on a thread of their own so the walk goes
// on while a batch commits. The walk adds the folders and files it finds to a filling batch,
// which is handed to the writer once full or due; one batch at most is being written
// meanwhile, and batches are written in the order they were handed over. A batch records its
// folders (each as the scan records a folder), then reconciles its files in one write.
#pragma once

#include "QuorvCore/Indexing/ScanBatching.h"
#include "QuorvCore/Records/DiscoveredFile.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quorv {

class Catalogue;

class ScanWriter {
public:
    // What came of the batches written since the last outcome was taken.
    struct Outcome {
        std::size_t reconciled = 0;
        // Each file that failed, at the entry it was found at, with its error.
        std::vector<std::pair<std::filesystem::path, std::exception_ptr>> failures;
        // The first folder that could not be recorded; no later batch is written after it.
        std::exception_ptr folderError;
    };

    ScanWriter(Catalogue& catalogue, std::string rootID, std::string scanID, ScanBatching batching);
    // Writes what was handed over and not yet written; what is still filling is dropped.
    ~ScanWriter() = default;

    ScanWriter(const ScanWriter&) = delete;
    ScanWriter& operator=(const ScanWriter&) = delete;

    // The walk's side: not synchronised with other walk-side calls.
    void addFolder(std::string relativePath, std::string name);
    void addFile(std::filesystem::path entry, DiscoveredFile file);
    // Hands the filling batch over when it is full (waiting for the batch in flight) or when
    // its first find has waited long enough and the writer is idle. Returns the outcome of the
    // batches written so far, taken once.
    Outcome handOverIfDue();
    // Hands over what is filling, waits until everything is written and returns the outcome.
    Outcome finish();

private:
    struct Batch {
        // Relative path and name of each folder found.
        std::vector<std::pair<std::string, std::string>> folders;
        std::vector<DiscoveredFile> files;
        std::vector<std::filesystem::path> entries;
        std::chrono::steady_clock::time_point firstAdded;

        bool empty() const { return folders.empty() && files.empty(); }
    };

    void startFilling();
    // Waits until the writer is idle, then hands the filling batch over.
    void handOver(std::unique_lock<std::mutex>& lock);
    void writeBatches(std::stop_token stop);
    // Records the batch's folders and reconciles its files into `outcome`.
    void write(const Batch& batch, Outcome& outcome);

    Catalogue& catalogue_;
    const std::string rootID_;
    const std::string scanID_;
    const ScanBatching batching_;
    // Owned by the walk.
    Batch filling_;

    // Guards every field below; the writer thread waits on `changed_`, the walk on `idle_`.
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::condition_variable idle_;
    std::optional<Batch> handedOver_;
    bool writing_ = false;
    // Set once a folder could not be recorded: later batches are dropped.
    bool folderFailed_ = false;
    // What was written since the walk last took it.
    Outcome outcome_;

    // Last, so the thread starts after everything it reads and stops before it goes.
    std::jthread thread_;
};

} // namespace quorv
