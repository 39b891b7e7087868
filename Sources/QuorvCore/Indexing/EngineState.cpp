/*
 * Holds what a run's workers and its observers share, and hands progress out as copies. admit and
 * leave bracket a run; within it beginRun resets the progress and setInitialAssetIDs supplies the
 * baseline for counting new clips. A report takes its clock reading from passThrottle, its content
 * from countedProgress, and is confirmed through reportDelivered.
 */
#include "QuorvCore/Indexing/EngineState.h"

#include "QuorvCore/Records/LibrarySnapshot.h"
#include "QuorvCore/Support/Unicode.h"

#include <algorithm>
#include <utility>

namespace quorv {

EngineState::EngineState(ProgressThrottle throttle) : throttle_(std::move(throttle)) {}

// Test and set happen under one lock, so two simultaneous callers cannot both be admitted.
bool EngineState::admit()
{
    std::lock_guard lock(mutex_);
    if (isRunning_)
        return false;
    isRunning_ = true;
    return true;
}

void EngineState::leave()
{
    std::lock_guard lock(mutex_);
    isRunning_ = false;
}

std::optional<IndexProgress> EngineState::currentProgress() const
{
    std::lock_guard lock(mutex_);
    // leave does not clear the progress, so this flag is what hides the values of an ended run.
    if (!isRunning_)
        return std::nullopt;
    return progress_;
}

// Leaves the initial IDs alone: the previous run's set applies until setInitialAssetIDs replaces
// it.
void EngineState::beginRun()
{
    std::lock_guard lock(mutex_);
    discoveryFinished_ = false;
    progress_ = IndexProgress{};
    progress_.discovering = true;
    progress_.running = true;
}

void EngineState::setInitialAssetIDs(std::unordered_set<std::string> ids)
{
    std::lock_guard lock(mutex_);
    initialAssetIDs_ = std::move(ids);
}

// The mutex is not recursive, so `change` must not call any method of this object, appendWarning
// included.
void EngineState::editProgress(const std::function<void(IndexProgress&)>& change)
{
    std::lock_guard lock(mutex_);
    change(progress_);
}

void EngineState::appendWarning(std::string_view warning)
{
    std::lock_guard lock(mutex_);
    progress_.scanWarnings.push_back(makeValidUTF8(warning));
}

// Size check and append share one lock, so parallel workers cannot overshoot the cap through this
// method.
void EngineState::appendWarningBelow(std::string_view warning, std::size_t cap)
{
    std::lock_guard lock(mutex_);
    if (progress_.scanWarnings.size() < cap)
        progress_.scanWarnings.push_back(makeValidUTF8(warning));
}

bool EngineState::discoveryFinished() const
{
    std::lock_guard lock(mutex_);
    return discoveryFinished_;
}

void EngineState::setDiscoveryFinished(bool finished)
{
    std::lock_guard lock(mutex_);
    discoveryFinished_ = finished;
}

void EngineState::endDiscovery()
{
    std::lock_guard lock(mutex_);
    discoveryFinished_ = true;
    progress_.discovering = false;
}

std::optional<double> EngineState::passThrottle(bool force)
{
    std::lock_guard lock(mutex_);
    return throttle_.pass(force);
}

void EngineState::reportDelivered()
{
    std::lock_guard lock(mutex_);
    throttle_.delivered();
}

IndexProgress EngineState::countedProgress(const LibrarySnapshot& snapshot, double now, double started)
{
    std::lock_guard lock(mutex_);
    progress_.total = static_cast<std::int64_t>(snapshot.clips.size());
    progress_.ready = snapshot.ready();
    progress_.failures = snapshot.failures();
    progress_.elapsed = now - started;
    // With initial clips a and b and a snapshot of b and c, the total is 2 and the added count is
    // 1: removed clips do not lower it.
    progress_.addedThisRun = std::count_if(snapshot.clips.begin(), snapshot.clips.end(),
                                           [&](const Clip& clip) { return !initialAssetIDs_.contains(clip.id); });
    return progress_;
}

double EngineState::uptime() const
{
    std::lock_guard lock(mutex_);
    return throttle_.now();
}

} // namespace quorv
