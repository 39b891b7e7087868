// Hand-off between callers and lingering worker threads: an idle worker parks on `wake`
// with an empty slot of its own; a caller fills one such slot or starts a new thread.
#include "QuorvCore/SourceAccess/BlockingWorkers.h"

#include <thread>

namespace quorv {

struct BlockingWorkers::Shared {
    struct Idle {
        Call next;
    };

    explicit Shared(std::chrono::milliseconds linger) : idleLinger(linger) {}

    const std::chrono::milliseconds idleLinger;

    // Guards everything below.
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::shared_ptr<Idle>> idle;
    int workers = 0;
    bool closing = false;
};

BlockingWorkers::BlockingWorkers(std::chrono::milliseconds idleLinger)
    : shared_(std::make_shared<Shared>(idleLinger))
{
}

BlockingWorkers::~BlockingWorkers()
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->closing = true;
    }
    shared_->wake.notify_all();
}

void BlockingWorkers::run(Call call)
{
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->idle.empty()) {
            shared_->idle.back()->next = std::move(call);
            shared_->idle.pop_back();
            shared_->wake.notify_all();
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
    while (call) {
        const std::function<void()> handOver = call();
        call = nullptr;
        std::shared_ptr<Shared::Idle> slot;
        {
            std::lock_guard lock(shared->mutex);
            if (!shared->closing) {
                slot = std::make_shared<Shared::Idle>();
                shared->idle.push_back(slot);
            }
        }
        handOver();
        if (!slot)
            break;
        std::unique_lock lock(shared->mutex);
        shared->wake.wait_for(lock, shared->idleLinger, [&] { return slot->next || shared->closing; });
        call = std::move(slot->next);
        if (!call)
            std::erase(shared->idle, slot);
    }
    std::lock_guard lock(shared->mutex);
    --shared->workers;
}

} // namespace quorv
