/*
 * Runs each job on its own thread and keeps its record for polling. Starting a job stores the
 * record, its stop source and its thread under one lock; the work then runs without that lock and
 * takes it briefly to copy progress or to record the end. A job counts as live exactly while it
 * has an entry in tasks_, which completing, failing or stopping removes. Records outlive their
 * threads: threads are joined at a later start or on destruction, and records go when pruned,
 * together with their range folders.
 */
#include "QuorvCore/Indexing/LibraryJobs.h"

#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Indexing/ClipRangeStills.h"
#include "QuorvCore/Indexing/IndexEngine.h"
#include "QuorvCore/Records/InventoryRevision.h"
#include "QuorvCore/Records/LibrarySnapshot.h"
#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/LibraryWorkError.h"
#include "QuorvCore/Support/StoppableSleep.h"
#include "QuorvCore/Support/Uuid.h"

#include <utility>

namespace quorv {

namespace {

// The counts are not exclusive: one clip can be both changed and renamed.
struct Changes {
    std::int64_t added = 0;
    std::int64_t removed = 0;
    std::int64_t changed = 0;
    std::int64_t renamed = 0;
};

// What changed between two inventories; rows missing afterwards are not counted.
Changes inventoryChanges(const std::map<std::string, InventoryRevision>& before,
                         const std::map<std::string, InventoryRevision>& after)
{
    // Suppose A was live and now has a new revision and path, B was live and is now removed, C was
    // removed and is live again, and D is new. The result is added 2 (C and D), removed 1 (B),
    // changed 1 and renamed 1 (both A).
    Changes changes;
    for (const auto& [id, now] : after) {
        const auto found = before.find(id);
        const bool wasLive = found != before.end() && !found->second.removed;
        if (now.removed) {
            changes.removed += wasLive ? 1 : 0;
            continue;
        }
        if (!wasLive) {
            ++changes.added;
            continue;
        }
        changes.changed += now.revision != found->second.revision ? 1 : 0;
        changes.renamed += now.path != found->second.path ? 1 : 0;
    }
    return changes;
}

// A content error's agent code leads its description; other errors give their description.
std::string failureMessage(const std::exception_ptr& error)
{
    // An exception_ptr can only be examined by throwing it again. The content error is caught
    // first, since a handler for std::exception ahead of it could take it and lose the agent code.
    try {
        std::rethrow_exception(error);
    } catch (const ContentAccessError& content) {
        return std::string(content.agentCode()) + ": " + content.what();
    } catch (const std::exception& other) {
        return other.what();
    } catch (...) {
        return "The job failed for an unknown reason.";
    }
}

bool isCancellation(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Cancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

LibraryJobs::LibraryJobs(Catalogue& catalogue, IndexEngine& engine, Options options)
    : catalogue_(catalogue), engine_(engine), options_(options)
{
}

LibraryJobs::LibraryJobs(Catalogue& catalogue, IndexEngine& engine) : LibraryJobs(catalogue, engine, Options{}) {}

LibraryJobs::~LibraryJobs()
{
    // The order matters: stop the work, join the threads, then collect the folders. A range job
    // that ends during the join drops its own folder entry, so collecting earlier could list a
    // folder the job releases itself.
    stop();
    std::map<std::string, std::jthread> threads;
    std::vector<std::string> folders;
    {
        std::lock_guard lock(mutex_);
        threads = std::move(threads_);
    }
    // Each job thread calls back into the registry, so it is joined with the lock left.
    threads.clear();
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, folder] : rangeFolders_)
            folders.push_back(folder);
        rangeFolders_.clear();
    }
    // The records go with the registry, and with them the only reference to their stills.
    releaseFolders(folders);
}

LibraryJob LibraryJobs::refresh()
{
    std::vector<std::string> pruned;
    LibraryJob job;
    {
        std::lock_guard lock(mutex_);
        // Only a live refresh is joined. After stop() the entry in tasks_ is gone, so a new
        // refresh starts even if the old thread is still winding down.
        if (refreshID_ && jobs_.contains(*refreshID_) && tasks_.contains(*refreshID_))
            return jobs_.at(*refreshID_);
        // Pruning comes before refreshID_ changes, so the previous refresh record survives this
        // round and can go in a later one.
        pruned = pruneLocked();
        job.id = makeUUID();
        job.kind = "refresh";
        jobs_.emplace(job.id, job);
        refreshID_ = job.id;
        startLocked(job.id, [this](const std::string& id, std::stop_token stop) { runRefresh(id, std::move(stop)); });
    }
    releaseFolders(pruned);
    return job;
}

LibraryJob LibraryJobs::inspect(const Clip& clip, MediaTimeRange range)
{
    // Checked before the lock is taken, so a stale clip is refused without touching the registry.
    catalogue_.requireClip(clip.id, clip.revision);
    std::vector<std::string> pruned;
    LibraryJob job;
    {
        std::lock_guard lock(mutex_);
        // A matching live job is looked for before the limit is checked, so repeating a request
        // succeeds even when the registry is busy. The bounds are compared exactly, so a slightly
        // different range counts as a new job.
        for (const auto& [id, existing] : jobs_) {
            if (existing.kind == "range" && existing.clipID == clip.id && tasks_.contains(id) &&
                existing.revision == clip.revision && existing.start == range.lower && existing.end == range.upper)
                return existing;
        }
        // Live refreshes count too. With two live jobs a third is accepted; with three live, 3 > 2
        // holds and the request is refused before anything is pruned or stored.
        if (tasks_.size() > kLiveJobsBeforeBusy)
            throw LibraryWorkError(LibraryWorkError::Code::busy);
        pruned = pruneLocked();
        job.id = makeUUID();
        job.kind = "range";
        job.clipID = clip.id;
        job.revision = clip.revision;
        job.start = range.lower;
        job.end = range.upper;
        jobs_.emplace(job.id, job);
        // Reserved before the work starts, so no other inspection's clean-up can delete it.
        const std::string folder = engine_.rangeStills().reserveFolder(clip);
        rangeFolders_.emplace(job.id, folder);
        startLocked(job.id, [this, clip, range, folder](const std::string& id, std::stop_token stop) {
            runRange(id, clip, range, folder, std::move(stop));
        });
    }
    releaseFolders(pruned);
    return job;
}

LibraryJob LibraryJobs::get(const std::string& id) const
{
    LibraryJob job;
    {
        std::lock_guard lock(mutex_);
        const auto found = jobs_.find(id);
        if (found == jobs_.end())
            throw LibraryWorkError(LibraryWorkError::Code::unknownJob);
        job = found->second;
    }
    // The record was copied so that the catalogue is asked without the lock. Refresh jobs have no
    // clip and skip the check.
    if (job.clipID)
        catalogue_.requireClip(*job.clipID, job.revision);
    return job;
}

std::optional<LibraryJob> LibraryJobs::currentRefresh() const
{
    std::lock_guard lock(mutex_);
    if (!refreshID_)
        return std::nullopt;
    const auto found = jobs_.find(*refreshID_);
    if (found == jobs_.end())
        return std::nullopt;
    return found->second;
}

void LibraryJobs::stop()
{
    std::lock_guard lock(mutex_);
    // The stop source shares its state with the job's thread. Requesting a stop runs registered
    // stop callbacks on this thread with mutex_ held, so such a callback must not call into the
    // registry.
    for (auto& [id, task] : tasks_) {
        task.request_stop();
        if (const auto found = jobs_.find(id); found != jobs_.end())
            found->second.state = "cancelled";
    }
    // Clearing the entries frees the live slots at once, while the threads stay in threads_ until
    // they are joined.
    tasks_.clear();
}

void LibraryJobs::startLocked(const std::string& id, std::function<void(const std::string&, std::stop_token)> work)
{
    reapLocked();
    // The thread may start at once, but its first call into the registry waits for the lock the
    // caller holds. Otherwise a very short job could end before its entry in tasks_ exists, and
    // the entry added afterwards would keep it live. Recording the id in ended_ has to stay the
    // last step, because it allows the thread to be joined.
    std::jthread thread([this, id, work = std::move(work)](std::stop_token stop) {
        work(id, std::move(stop));
        std::lock_guard lock(mutex_);
        ended_.push_back(id);
    });
    tasks_.emplace(id, thread.get_stop_source());
    threads_.emplace(id, std::move(thread));
}

void LibraryJobs::reapLocked()
{
    // A thread that recorded its end has left the lock and only returns: joining is brief.
    for (const std::string& id : ended_)
        threads_.erase(id);
    ended_.clear();
}

void LibraryJobs::runRefresh(const std::string& id, std::stop_token stop)
{
    try {
        // Taken before the run so that the difference covers what it does. When the job follows a
        // run already under way, changes made before this point are not counted.
        const auto before = catalogue_.inventoryRevisions();
        if (engine_.currentProgress())
            follow(id, stop);
        else
            engine_.run(
                true, [this, id](const LibrarySnapshot&, const IndexProgress& progress) { update(id, progress); },
                stop);
        const auto changes = inventoryChanges(before, catalogue_.inventoryRevisions());
        complete(id, [&changes](LibraryJob& job) {
            job.added = changes.added;
            job.removed = changes.removed;
            job.changed = changes.changed;
            job.renamed = changes.renamed;
        });
    } catch (...) {
        fail(id, std::current_exception());
    }
}

void LibraryJobs::follow(const std::string& id, std::stop_token stop)
{
    // Ends when the engine no longer reports a run. The stop check comes before the copy, so a
    // cancelled job leaves here by exception and reaches fail.
    while (const auto progress = engine_.currentProgress()) {
        throwIfCancelled(stop);
        update(id, *progress);
        sleepUnlessStopped(options_.followInterval, stop);
    }
}

void LibraryJobs::runRange(const std::string& id, const Clip& clip, MediaTimeRange range, const std::string& folder,
                           std::stop_token stop)
{
    bool recorded = false;
    try {
        auto frames = engine_.rangeStills().inspect(clip, range, folder, stop);
        // The clip may have changed while the stills were made, so it is checked again; stills of
        // an outdated revision are not recorded.
        catalogue_.requireClip(clip.id, clip.revision);
        recorded = complete(id, [&frames](LibraryJob& job) { job.frames = std::move(frames); });
    } catch (...) {
        fail(id, std::current_exception());
    }
    // A completed job keeps its folder, since its record refers to the stills. A job that failed,
    // or was stopped just before completing, gives it up below.
    if (recorded)
        return;
    {
        std::lock_guard lock(mutex_);
        // Removed before the release, so that a later prune or the destructor does not list this
        // folder again.
        rangeFolders_.erase(id);
    }
    releaseFolders({folder});
}

void LibraryJobs::update(const std::string& id, const IndexProgress& progress)
{
    std::lock_guard lock(mutex_);
    const auto found = jobs_.find(id);
    if (found == jobs_.end())
        return;
    found->second.progress = progress.ready;
    found->second.total = progress.total;
    found->second.warnings = progress.scanWarnings;
}

bool LibraryJobs::complete(const std::string& id, const std::function<void(LibraryJob&)>& finish)
{
    std::lock_guard lock(mutex_);
    const auto found = jobs_.find(id);
    // A job stopped during its last step already reads "cancelled", and this check keeps a late
    // result from overwriting that.
    if (found == jobs_.end() || found->second.state != "running")
        return false;
    found->second.state = "completed";
    // State and results change under one lock, so a poll cannot see "completed" without its
    // results. The callback must not call back into the registry, which would lock mutex_ a second
    // time.
    finish(found->second);
    tasks_.erase(id);
    return true;
}

void LibraryJobs::fail(const std::string& id, const std::exception_ptr& error)
{
    const bool cancelled = isCancellation(error);
    std::string message = failureMessage(error);
    std::lock_guard lock(mutex_);
    // The state is not checked here, so a job that stop() already marked still receives its
    // message, and its state is set again from the error.
    if (const auto found = jobs_.find(id); found != jobs_.end()) {
        found->second.state = cancelled ? "cancelled" : "failed";
        found->second.message = std::move(message);
    }
    tasks_.erase(id);
}

std::vector<std::string> LibraryJobs::pruneLocked()
{
    std::vector<std::string> folders;
    // With 31 records nothing happens; with 32 every finished record but the latest refresh goes,
    // not just the oldest. Live jobs stay, so the registry can grow past 32.
    if (jobs_.size() < kRetainedJobs)
        return folders;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (tasks_.contains(it->first) || it->first == refreshID_) {
            ++it;
            continue;
        }
        if (const auto folder = rangeFolders_.find(it->first); folder != rangeFolders_.end()) {
            folders.push_back(folder->second);
            rangeFolders_.erase(folder);
        }
        // Erasing invalidates the current iterator, so the loop continues from the one that erase
        // returns.
        it = jobs_.erase(it);
    }
    return folders;
}

void LibraryJobs::releaseFolders(const std::vector<std::string>& folders)
{
    // Callers come here after leaving mutex_, so the folder work does not hold up agents that
    // poll.
    for (const std::string& folder : folders)
        engine_.rangeStills().releaseFolder(folder);
}

} // namespace quorv
