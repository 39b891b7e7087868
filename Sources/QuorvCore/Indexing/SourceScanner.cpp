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

std::string pathBelow(const std::string& path, const std::string& prefix)
{
    return path.substr(prefix.size());
}

} // namespace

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
    const std::string scanID = catalogue.beginScan(source.root.id);
    try {
        bool complete = walk(source, scanID, stop);
        complete = reconcilePending(source.root.id, scanID) && complete;
        if (!foundAgain(source.root, stop)) {
            context_.state.appendWarning("Source disconnected during refresh: " + source.root.name);
            complete = false;
        }
        catalogue.finishScan(source.root.id, scanID, complete);
    } catch (...) {
        try {
            reconcilePending(source.root.id, scanID);
            catalogue.finishScan(source.root.id, scanID, false);
        } catch (...) {
            // The first error is the one that ended the scan.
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

bool SourceScanner::walk(const SourceFolder& source, const std::string& scanID, std::stop_token stop)
{
    const LibraryRoot& root = source.root;
    const std::string rootPath = standardizedPath(source.folder);
    const std::string prefix = rootPath == "/" ? rootPath : rootPath + "/";
    const std::string storagePath = standardizedPath(context_.catalogue.storageURL());
    bool complete = true;

    std::vector<std::filesystem::path> queue{rootPath};
    for (std::size_t cursor = 0; cursor < queue.size(); ++cursor) {
        throwIfCancelled(stop);
        const std::filesystem::path folder = queue[cursor];
        const std::string folderPath = standardizedPath(folder);
        const std::string relativePath = folderPath == rootPath ? std::string() : pathBelow(folderPath, prefix);
        context_.catalogue.directory(root.id, relativePath, folder.filename().string(), scanID);
        const std::string label = relativePath.empty() ? root.name : relativePath;
        context_.state.editProgress([&](IndexProgress& progress) { progress.currentFolder = label; });

        std::vector<std::filesystem::path> entries;
        try {
            entries = sourceRead(root, [list = reads_.list, folder] { return list(folder); }, stop);
        } catch (const std::exception& error) {
            context_.state.appendWarning("Could not read " + label + ": " + error.what());
            context_.log(std::string("Cannot enumerate directory: ") + error.what());
            if (isInterruption(error))
                return false;
            complete = false;
            continue;
        }
        order_.sort(entries);

        std::vector<std::filesystem::path> subfolders;
        for (const std::filesystem::path& entry : entries) {
            throwIfCancelled(stop);
            complete = reconcileIfDue(root.id, scanID) && complete;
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
            complete = reconcileLater(root.id, entry, std::move(file), scanID) && complete;
        }
        queue.insert(queue.end(), subfolders.begin(), subfolders.end());
        context_.report(false);
    }
    return complete;
}

bool SourceScanner::reconcileLater(const std::string& rootID, const std::filesystem::path& entry, DiscoveredFile file,
                                   const std::string& scanID)
{
    if (pending_.empty())
        firstPending_ = std::chrono::steady_clock::now();
    pending_.push_back(std::move(file));
    pendingEntries_.push_back(entry);
    if (pending_.size() >= batching_.maxFiles)
        return reconcilePending(rootID, scanID);
    return reconcileIfDue(rootID, scanID);
}

bool SourceScanner::reconcileIfDue(const std::string& rootID, const std::string& scanID)
{
    if (pending_.empty() || std::chrono::steady_clock::now() - firstPending_ < batching_.maxWait)
        return true;
    return reconcilePending(rootID, scanID);
}

bool SourceScanner::reconcilePending(const std::string& rootID, const std::string& scanID)
{
    if (pending_.empty())
        return true;
    const std::vector<DiscoveredFile> files = std::exchange(pending_, {});
    const std::vector<std::filesystem::path> entries = std::exchange(pendingEntries_, {});
    std::vector<std::exception_ptr> errors;
    try {
        errors = context_.catalogue.discoverBatch(rootID, files, scanID);
    } catch (...) {
        // The write failed as a whole: so did each of its files.
        errors.assign(files.size(), std::current_exception());
    }
    std::size_t reconciled = 0;
    for (std::size_t index = 0; index < errors.size(); ++index) {
        if (!errors[index]) {
            ++reconciled;
            continue;
        }
        try {
            std::rethrow_exception(errors[index]);
        } catch (const std::exception& error) {
            entryFailed(entries[index], error);
        }
    }
    context_.state.editProgress([reconciled](IndexProgress& progress) {
        progress.discovered += static_cast<std::int64_t>(reconciled);
    });
    return reconciled == files.size();
}

void SourceScanner::entryFailed(const std::filesystem::path& entry, const std::exception& error)
{
    context_.state.appendWarningBelow("Could not inspect " + entry.filename().string() + ": " + error.what(),
                                      kEntryWarningCap);
    context_.log(std::string("Cannot inspect file: ") + error.what());
}

bool SourceScanner::foundAgain(const LibraryRoot& root, std::stop_token stop)
{
    try {
        return context_.catalogue.resolveSourceAsync(root, stop).has_value();
    } catch (const Cancelled&) {
        if (stop.stop_requested())
            throw;
        return false;
    } catch (...) {
        return false;
    }
}

} // namespace quorv
