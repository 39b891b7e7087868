// Hand-off between callers and lingering worker threads: an idle worker parks on the wake of
// its own slot, which it keeps for its life; a caller fills one such slot and wakes only that
// worker, or starts a new thread.
#include "QuorvCore/SourceAccess/BlockingWorkers.h"

#include "QuorvCore/Support/BriefSpin.h"

#include <atomic>
#include <thread>
#include <utility>

namespace quorv {

struct BlockingWorkers::Shared {
    struct Idle {
        Call next;
        // Set with `next`; a worker polls it for a moment before it sleeps on `wake`.
        std::atomic<bool> posted = false;
        std::condition_variable wake;
    };

    explicit Shared(std::chrono::milliseconds linger) : idleLinger(linger) {}

    const std::chrono::milliseconds idleLinger;

    // Guards everything below, the slots' calls included.
    std::mutex mutex;
    std::vector<Idle*> idle;
    int workers = 0;
    bool closing = false;
};

BlockingWorkers::BlockingWorkers(std::chrono::milliseconds idleLinger)
    : shared_(std::make_shared<Shared>(idleLinger))
{
}

BlockingWorkers::~BlockingWorkers()
{
    std::lock_guard lock(shared_->mutex);
    shared_->closing = true;
    for (Shared::Idle* slot : shared_->idle)
        slot->wake.notify_one();
}

void BlockingWorkers::run(Call call)
{
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->idle.empty()) {
            Shared::Idle* slot = shared_->idle.back();
            shared_->idle.pop_back();
            slot->next = std::move(call);
            slot->posted.store(true, std::memory_order_release);
            slot->wake.notify_one();
            return;
        }
        ++shared_->workers;
    }
    std::thread(work, shared_, std::move(call)).detach();
}

int BlockingWorkers::workerCount() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->workers;
}

void BlockingWorkers::work(std::shared_ptr<Shared> shared, Call call)
{
    Shared::Idle slot;
    while (call) {
        const std::function<void()> handOver = call();
        call = nullptr;
        bool parked = false;
        {
            std::lock_guard lock(shared->mutex);
            if (!shared->closing) {
                shared->idle.push_back(&slot);
                parked = true;
            }
        }
        handOver();
        if (!parked)
            break;
        // A scan's caller asks its next read within microseconds of this answer.
        spinUntilSet(slot.posted, std::chrono::microseconds(50));
        std::unique_lock lock(shared->mutex);
        slot.wake.wait_for(lock, shared->idleLinger, [&] { return slot.posted.load() || shared->closing; });
        slot.posted.store(false, std::memory_order_relaxed);
        call = std::exchange(slot.next, nullptr);
        // A caller that took the slot also took it off the list.
        if (!call)
            std::erase(shared->idle, &slot);
    }
    std::lock_guard lock(shared->mutex);
    --shared->workers;
}

} // namespace quorv
