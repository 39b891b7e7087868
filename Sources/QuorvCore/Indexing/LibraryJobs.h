// The registry of agent-requested jobs: refreshes of the whole library and inspections of a
// clip's time range. Each job runs on a thread of its own while agents poll its record by
// id; records live in memory only, until the registry holds 32 and drops the finished ones.
//
// A refresh joins the live refresh job when there is one; while someone else's preparation
// run is going on it follows that run instead of starting one. A range job reserves its
// range folder with the engine's inspector before it starts, so other inspections of the
// clip leave its stills alone until the record is dropped.
//
// Thread-safe. Destroying the registry stops every job and waits for its thread.
#pragma once

#include "QuorvCore/Indexing/LibraryJob.h"
#include "QuorvCore/Media/MediaProcessor.h"
#include "QuorvCore/Records/Clip.h"
#include "QuorvCore/Records/IndexProgress.h"

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace quorv {

class Catalogue;
class IndexEngine;

class LibraryJobs {
public:
    // Finished jobs are dropped once this many records are held.
    static constexpr std::size_t kRetainedJobs = 32;
    // A range job is refused while more than this many jobs are live.
    static constexpr std::size_t kLiveJobsBeforeBusy = 2;

    struct Options {
        // How often a refresh that follows someone else's run copies its progress.
        std::chrono::milliseconds followInterval{100};
    };

    LibraryJobs(Catalogue& catalogue, IndexEngine& engine, Options options);
    LibraryJobs(Catalogue& catalogue, IndexEngine& engine);
    ~LibraryJobs();
    LibraryJobs(const LibraryJobs&) = delete;
    LibraryJobs& operator=(const LibraryJobs&) = delete;

    // The live refresh job, or a new one. Never refused.
    LibraryJob refresh();
    // The live range job of the same clip revision and range, or a new one. Throws the clip
    // check's ContentAccessError, or LibraryWorkError busy while three or more jobs are
    // live; nothing is stored then. The range is checked by the job, which fails on a bad one.
    LibraryJob inspect(const Clip& clip, MediaTimeRange range);
    // A copy of a retained job. Throws LibraryWorkError unknownJob, or for a range job the
    // check of its clip at the job's revision.
    LibraryJob get(const std::string& id) const;
    // The latest refresh job, while it is retained.
    std::optional<LibraryJob> currentRefresh() const;
    // Cancels every live job: its record reads "cancelled" at once; records stay.
    void stop();

private:
    // Starts `work(id, stop)` on a new thread of a new live job; call with mutex_ held.
    void startLocked(const std::string& id, std::function<void(const std::string&, std::stop_token)> work);
    void runRefresh(const std::string& id, std::stop_token stop);
    void runRange(const std::string& id, const Clip& clip, MediaTimeRange range, const std::string& folder,
                  std::stop_token stop);
    // Follows a preparation run that someone else started until it ends.
    void follow(const std::string& id, std::stop_token stop);

    void update(const std::string& id, const IndexProgress& progress);
    // Applies `finish` and ends the job when it is still running; false when it was stopped.
    bool complete(const std::string& id, const std::function<void(LibraryJob&)>& finish);
    void fail(const std::string& id, const std::exception_ptr& error);
    // Drops every finished record but the latest refresh once kRetainedJobs are held, and
    // returns the range folders to release (after the lock is left).
    std::vector<std::string> pruneLocked();
    void releaseFolders(const std::vector<std::string>& folders);
    // Joins the threads whose work has returned; call with mutex_ held.
    void reapLocked();

    Catalogue& catalogue_;
    IndexEngine& engine_;
    const Options options_;

    // Guards every field below. Never held while joining a thread or doing blocking work.
    mutable std::mutex mutex_;
    std::map<std::string, LibraryJob> jobs_;
    // The live jobs: their cancellation.
    std::map<std::string, std::stop_source> tasks_;
    std::optional<std::string> refreshID_;
    // The reserved range folder of each retained range job.
    std::map<std::string, std::string> rangeFolders_;
    // Every thread not yet joined, and the jobs whose thread has returned.
    std::map<std::string, std::jthread> threads_;
    std::vector<std::string> ended_;
};

} // namespace quorv
