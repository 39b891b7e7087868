/*
 * Moves batches from the walk's thread to one writer thread through a single slot. The walk fills
 * a batch without locking, then moves it into the slot under the mutex; the writer takes it out,
 * writes it unlocked and adds the results to a shared outcome. The walk collects that outcome on
 * its next hand-over check or when finishing, so errors surface on the walk's thread, later than
 * the find that caused them.
 */
#include "QuorvCore/Indexing/ScanWriter.h"

#include "QuorvCore/Catalogue/Catalogue.h"

namespace quorv {

ScanWriter::ScanWriter(Catalogue& catalogue, std::string rootID, std::string scanID, ScanBatching batching)
    : catalogue_(catalogue), rootID_(std::move(rootID)), scanID_(std::move(scanID)), batching_(batching),
      thread_([this](std::stop_token stop) { writeBatches(stop); })
{
}

void ScanWriter::startFilling()
{
    // Only the first find sets the time, so later finds cannot postpone the batch.
    if (filling_.empty())
        filling_.firstAdded = std::chrono::steady_clock::now();
}

void ScanWriter::addFolder(std::string relativePath, std::string name)
{
    startFilling();
    filling_.folders.emplace_back(std::move(relativePath), std::move(name));
}

void ScanWriter::addFile(std::filesystem::path entry, DiscoveredFile file)
{
    startFilling();
    // Both lists grow together, so a file and its entry share an index; write() relies on this to
    // name failures.
    filling_.files.push_back(std::move(file));
    filling_.entries.push_back(std::move(entry));
}

ScanWriter::Outcome ScanWriter::handOverIfDue()
{
    // Only files count, so with the default of 1000 a batch of folders alone leaves by age or
    // through finish().
    const bool full = filling_.files.size() >= batching_.maxFiles;
    const bool due =
        !filling_.empty() && std::chrono::steady_clock::now() - filling_.firstAdded >= batching_.maxWait;
    std::unique_lock lock(mutex_);
    // A due batch that would wait for the writer keeps filling instead.
    if (full || (due && !writing_ && !handedOver_))
        handOver(lock);
    return std::exchange(outcome_, {});
}

ScanWriter::Outcome ScanWriter::finish()
{
    std::unique_lock lock(mutex_);
    if (!filling_.empty())
        handOver(lock);
    idle_.wait(lock, [this] { return !handedOver_ && !writing_; });
    return std::exchange(outcome_, {});
}

void ScanWriter::handOver(std::unique_lock<std::mutex>& lock)
{
    // Waiting here also holds the walk back when it finds files faster than they can be written.
    idle_.wait(lock, [this] { return !handedOver_ && !writing_; });
    handedOver_ = std::exchange(filling_, {});
    changed_.notify_one();
}

void ScanWriter::writeBatches(std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    // A stop still writes what was handed over: the wait returns whether a batch is there.
    while (changed_.wait(lock, stop, [this] { return handedOver_.has_value(); })) {
        const Batch batch = std::move(*handedOver_);
        handedOver_.reset();
        // Set under the same lock that empties the slot, so the idle test never sees a moment with
        // neither flag while a batch is in hand.
        writing_ = true;
        const bool dropped = folderFailed_;
        // Unlocked during the write, so the walk can go on collecting outcomes.
        lock.unlock();
        Outcome written;
        if (!dropped)
            write(batch, written);
        lock.lock();
        outcome_.reconciled += written.reconciled;
        outcome_.failures.insert(outcome_.failures.end(), written.failures.begin(), written.failures.end());
        if (written.folderError) {
            folderFailed_ = true;
            outcome_.folderError = written.folderError;
        }
        writing_ = false;
        idle_.notify_all();
    }
}

void ScanWriter::write(const Batch& batch, Outcome& outcome)
{
    for (const auto& [relativePath, name] : batch.folders) {
        try {
            catalogue_.directory(rootID_, relativePath, name, scanID_);
        } catch (...) {
            // The walk ends on it; the files already found are still written.
            outcome.folderError = std::current_exception();
            break;
        }
    }
    if (batch.files.empty())
        return;
    std::vector<std::exception_ptr> errors;
    try {
        // Yields errors by file position; a null entry counts as reconciled.
        errors = catalogue_.discoverBatch(rootID_, batch.files, scanID_);
    } catch (...) {
        // The write failed as a whole: so did each of its files.
        errors.assign(batch.files.size(), std::current_exception());
    }
    for (std::size_t index = 0; index < errors.size(); ++index) {
        if (errors[index])
            outcome.failures.emplace_back(batch.entries[index], errors[index]);
        else
            ++outcome.reconciled;
    }
}

} // namespace quorv
