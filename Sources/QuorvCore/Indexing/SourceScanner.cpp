/*
 * Turns each source folder into one catalogue scan: begin, walk, write, check the source again,
 * close. The walk takes folders from a growing queue, reads them through the catalogue's source
 * reads and passes finds to a writer, whose outcomes it settles as it goes. A single "complete"
 * flag gathers every shortfall and decides how the scan is closed. Unreadable folders and entries
 * cost only completeness, while cancellation and folder-recording errors leave through exceptions
 * after the scan is closed.
 */
#include "QuorvCore/Indexing/SourceScanner.h"

#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Indexing/EngineState.h"
#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/LibraryWorkError.h"
#include "QuorvCore/Support/StandardPath.h"

#include <cstdint>
#include <utility>

namespace quorv {

namespace {

// A source that does not answer, or cannot be reached in time, ends the walk of that source.
bool isInterruption(const std::exception& error)
{
    const auto* work = dynamic_cast<const LibraryWorkError*>(&error);
    return work && (work->code() == LibraryWorkError::Code::timeout || work->code() == LibraryWorkError::Code::busy);
}

// Cuts by length without comparing, so the path must already be known to start with the prefix.
std::string pathBelow(const std::string& path, const std::string& prefix)
{
    return path.substr(prefix.size());
}

} // namespace

// The context and the reads are kept by reference and must outlive the scanner.
SourceScanner::SourceScanner(const RunContext& context, const ScanReads& reads, ScanBatching batching)
    : context_(context), reads_(reads), batching_(batching)
{
}

void SourceScanner::scan(const std::vector<SourceFolder>& sources, std::stop_token stop)
{
    try {
        for (const SourceFolder& source : sources)
            scanSource(source, stop);
    } catch (...) {
        context_.state.endDiscovery();
        throw;
    }
    context_.state.endDiscovery();
}

void SourceScanner::scanSource(const SourceFolder& source, std::stop_token stop)
{
    Catalogue& catalogue = context_.catalogue;
    // Outside the try: if beginning the scan throws, there is no scan to close.
    const std::string scanID = catalogue.beginScan(source.root.id);
    ScanWriter writer(catalogue, source.root.id, scanID, batching_);
    try {
        bool complete = walk(source, writer, stop);
        // finish() waits for the last batch, so closing the scan comes after all its writes.
        // Settling stands first in the condition so that it runs even when the walk was already
        // incomplete.
        complete = settle(writer.finish()) && complete;
        if (!foundAgain(source.root, stop)) {
            context_.state.appendWarning("Source disconnected during refresh: " + source.root.name);
            complete = false;
        }
        catalogue.finishScan(source.root.id, scanID, complete);
    } catch (...) {
        // The first error is the one that ended the scan; the scan is closed all the same.
        try {
            // Batches that were still pending are counted and their failures warned about, but a
            // second error here must not replace the first.
            settle(writer.finish());
        } catch (...) {
        }
        // A try of its own, so an error while finishing the writer does not prevent the scan from
        // being closed.
        try {
            catalogue.finishScan(source.root.id, scanID, false);
        } catch (...) {
        }
        throw;
    }
}

template <class Operation>
auto SourceScanner::sourceRead(const LibraryRoot& root, Operation operation, std::stop_token stop)
{
    SourceIO& io = context_.catalogue.sourceIO();
    return io.read(root.id, isNetworkSource(root), io.limits().sourceReadTimeout, std::move(operation), stop);
}

bool SourceScanner::walk(const SourceFolder& source, ScanWriter& writer, std::stop_token stop)
{
    const LibraryRoot& root = source.root;
    const std::string rootPath = standardizedPath(source.folder);
    // The trailing slash keeps siblings out: below "/Volumes/A/", "/Volumes/A/day/x.mov" becomes
    // "day/x.mov", while "/Volumes/AB/x.mov" does not match. The root "/" already ends in one, and
    // "//" would match nothing.
    const std::string prefix = rootPath == "/" ? rootPath : rootPath + "/";
    const std::string storagePath = standardizedPath(context_.catalogue.storageURL());
    bool complete = true;

    std::vector<std::filesystem::path> queue{rootPath};
    // Goes by index because the queue grows during the loop, which would invalidate iterators.
    for (std::size_t cursor = 0; cursor < queue.size(); ++cursor) {
        throwIfCancelled(stop);
        const std::filesystem::path folder = queue[cursor];
        const std::string folderPath = standardizedPath(folder);
        const std::string relativePath = folderPath == rootPath ? std::string() : pathBelow(folderPath, prefix);
        writer.addFolder(relativePath, folder.filename().string());
        complete = settle(writer.handOverIfDue()) && complete;
        const std::string label = relativePath.empty() ? root.name : relativePath;
        context_.state.editProgress([&](IndexProgress& progress) { progress.currentFolder = label; });

        std::vector<std::filesystem::path> entries;
        try {
            // The operation captures copies, so it does not depend on the walk's local variables
            // wherever it runs.
            entries = sourceRead(root, [list = reads_.list, folder] { return list(folder); }, stop);
        } catch (const std::exception& error) {
            context_.state.appendWarning("Could not read " + label + ": " + error.what());
            context_.log(std::string("Cannot enumerate directory: ") + error.what());
            // A timeout or a busy source gives up the folders still queued; any other error loses
            // only this folder, and the walk goes on with the next.
            if (isInterruption(error))
                return false;
            complete = false;
            continue;
        }
        order_.sort(entries);

        std::vector<std::filesystem::path> subfolders;
        for (const std::filesystem::path& entry : entries) {
            throwIfCancelled(stop);
            // Checked before each entry as well as after each added file, so a waiting batch can
            // leave while the walk passes entries that add nothing.
            complete = settle(writer.handOverIfDue()) && complete;
            EntryInspection inspection;
            try {
                inspection = sourceRead(root, [inspect = reads_.inspect, entry] { return inspect(entry); }, stop);
            } catch (const std::exception& error) {
                entryFailed(entry, error);
                if (isInterruption(error))
                    return false;
                complete = false;
                continue;
            }
            if (inspection.skip)
                continue;
            if (inspection.isFolder) {
                // Keeps the walk out of the catalogue's own storage when that lies inside the
                // source.
                if (standardizedPath(entry) != storagePath)
                    subfolders.push_back(entry);
                continue;
            }
            if (!inspection.isFile || !inspection.stamp)
                continue;
            const std::string filePath = standardizedPath(entry);
            if (!filePath.starts_with(prefix)) {
                complete = false;
                continue;
            }
            DiscoveredFile file{pathBelow(filePath, prefix), *inspection.stamp};
            writer.addFile(entry, std::move(file));
            complete = settle(writer.handOverIfDue()) && complete;
        }
        // Subfolders join the end of the queue, so every folder of one level is read before the
        // next level, in sorted order within each parent.
        queue.insert(queue.end(), subfolders.begin(), subfolders.end());
        context_.report(false);
    }
    return complete;
}

// Warnings and counts come before the folder error is rethrown, so that error does not lose them.
// An outcome of 998 reconciled files and 2 failures adds 998 to the discovered count and returns
// false; an empty outcome changes nothing and returns true.
bool SourceScanner::settle(ScanWriter::Outcome outcome)
{
    for (const auto& [entry, failure] : outcome.failures) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            entryFailed(entry, error);
        }
    }
    if (outcome.reconciled > 0)
        context_.state.editProgress([reconciled = outcome.reconciled](IndexProgress& progress) {
            progress.discovered += static_cast<std::int64_t>(reconciled);
        });
    if (outcome.folderError)
        std::rethrow_exception(outcome.folderError);
    return outcome.failures.empty();
}

void SourceScanner::entryFailed(const std::filesystem::path& entry, const std::exception& error)
{
    // The cap limits the warnings only; every failure still reaches the log.
    context_.state.appendWarningBelow("Could not inspect " + entry.filename().string() + ": " + error.what(),
                                      kEntryWarningCap);
    context_.log(std::string("Cannot inspect file: ") + error.what());
}

bool SourceScanner::foundAgain(const LibraryRoot& root, std::stop_token stop)
{
    try {
        return context_.catalogue.resolveSourceAsync(root, stop).has_value();
    } catch (const Cancelled&) {
        // A cancellation is passed on only if this run was asked to stop; otherwise it counts as
        // the source not being found.
        if (stop.stop_requested())
            throw;
        return false;
    } catch (...) {
        return false;
    }
}

} // namespace quorv
