// The indexing engine's mutable state, shared by a run's scan and queue work (two network
// sources may work side by side) and read by callers that follow a run. Every access takes
// the one lock, which is never held across source reads, catalogue calls or reports.
#pragma once

#include "QuorvCore/Indexing/ProgressThrottle.h"
#include "QuorvCore/Records/IndexProgress.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace quorv {

struct LibrarySnapshot;

class EngineState {
public:
    explicit EngineState(ProgressThrottle throttle);

    // Marks a run as going on; false when one already is (nothing changes then).
    bool admit();
    // Marks the run as ended, however it ended.
    void leave();
    // A copy of the progress while a run goes on, otherwise nothing.
    std::optional<IndexProgress> currentProgress() const;

    // Starts a run's progress (both flags set, everything else zero) and clears
    // discoveryFinished.
    void beginRun();
    // The clips present at the start of the run, which addedThisRun leaves out.
    void setInitialAssetIDs(std::unordered_set<std::string> ids);

    // Runs `change` on the progress under the lock.
    void editProgress(const std::function<void(IndexProgress&)>& change);
    // Warnings name files and folders, whose names are bytes: invalid UTF-8 sequences are
    // stored as U+FFFD, for the people and agents who read them.
    void appendWarning(std::string_view warning);
    // Appends the warning only while fewer than `cap` warnings are held.
    void appendWarningBelow(std::string_view warning, std::size_t cap);

    bool discoveryFinished() const;
    void setDiscoveryFinished(bool finished);
    // discoveryFinished set and progress.discovering cleared, as one step.
    void endDiscovery();

    // The report's clock reading when it passes the throttle, else nothing.
    std::optional<double> passThrottle(bool force);
    // The report that passed the throttle last has reached the caller.
    void reportDelivered();
    // Refreshes the counts from the snapshot, elapsed from `now` and `started`, and returns a
    // copy of the progress to report.
    IndexProgress countedProgress(const LibrarySnapshot& snapshot, double now, double started);
    double uptime() const;

private:
    // Guards every field below.
    mutable std::mutex mutex_;
    ProgressThrottle throttle_;
    IndexProgress progress_;
    bool discoveryFinished_ = false;
    bool isRunning_ = false;
    std::unordered_set<std::string> initialAssetIDs_;
};

} // namespace quorv
