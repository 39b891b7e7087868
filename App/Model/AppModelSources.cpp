// Source look-ups after a volume change or a wake, and the pause before the system sleeps.
#include "App/Model/AppModel.h"

#include "App/Platform/SystemEvents.h"
#include "QuorvCore/Support/Cancelled.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace quorv {

namespace {

// Waits `delay` unless a stop is requested first; throws Cancelled then.
void sleepFor(std::chrono::milliseconds delay, std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, stop, delay, [] { return false; });
    throwIfCancelled(stop);
}

// Some root of the snapshot is available now and was not before the look-up.
bool sourceCameBack(const std::vector<LibraryRoot>& before, const LibrarySnapshot& after)
{
    for (const LibraryRoot& root : after.roots) {
        if (!root.available)
            continue;
        const auto earlier = std::find_if(before.begin(), before.end(), [&](const LibraryRoot& r) { return r.id == root.id; });
        if (earlier == before.end() || !earlier->available)
            return true;
    }
    return false;
}

} // namespace

struct AppModel::LookUp {
    std::vector<LibraryRoot> rootsBefore;
    AppliedSnapshot snapshot;
};

void AppModel::recoverSources()
{
    whenStarted([this] {
        if (quitting_)
            return;
        tasks_.retire(std::move(reconnectTask_));
        Catalogue& catalogue = *catalogue_;
        reconnectTask_ = ModelTask::start(
            this,
            [&catalogue, delay = options_.lookupDelay](std::stop_token stop) {
                sleepFor(delay, stop);
                LookUp lookUp{catalogue.roots(), {}};
                catalogue.reconnectSources(stop);
                lookUp.snapshot = AppliedSnapshot(catalogue.snapshot());
                throwIfCancelled(stop);
                return lookUp;
            },
            [this](TaskOutcome<LookUp> outcome) { finishLookUp(std::move(outcome)); });
    });
}

void AppModel::finishLookUp(TaskOutcome<LookUp> outcome)
{
    try {
        LookUp& lookUp = outcome.value();
        receive(lookUp.snapshot, progress_);
        if (progress_.running)
            return;
        if (resumeAfterReconnect_) {
            resumeAfterReconnect_ = false;
            startIndexing(true);
        } else if (!paused_ && sourceCameBack(lookUp.rootsBefore, lookUp.snapshot.snapshot())) {
            resumeAfterReconnect_ = false;
            startIndexing(true);
        }
    } catch (const Cancelled&) {
    } catch (const std::exception& error) {
        setMessage(QString::fromUtf8(error.what()));
    }
}

void AppModel::volumesChanged()
{
    recoverSources();
}

// A run that was active and not paused is remembered, to be resumed once the sources are
// looked up after the wake.
void AppModel::willSleep()
{
    const bool active = progress_.running && !paused_;
    pauseRun();
    resumeAfterReconnect_ = active;
    closeClip();
    stopSequence();
    stopHoverPreview(std::nullopt);
}

} // namespace quorv
