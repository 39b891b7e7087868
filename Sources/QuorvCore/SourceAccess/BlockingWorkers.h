// Threads for blocking calls that cannot be interrupted. A worker whose call returned waits
// a while for the next call before it ends, so a scan's many short reads reuse a few threads;
// a worker stuck in a call simply stays busy, and only it is lost while it hangs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quorv {

class BlockingWorkers {
public:
    explicit BlockingWorkers(std::chrono::milliseconds idleLinger = std::chrono::seconds(10));
    // Idle workers end at once; busy ones end when their call returns. Never waits for them.
    ~BlockingWorkers();
    BlockingWorkers(const BlockingWorkers&) = delete;
    BlockingWorkers& operator=(const BlockingWorkers&) = delete;

    // The blocking part of a call; it returns what hands its result over. The worker is idle
    // again before that hand-over runs, so a caller who starts its next call as soon as it
    // has the answer finds this worker waiting. Neither part may throw.
    using Call = std::function<std::function<void()>()>;

    // Runs `call` on an idle worker, or on a new one when none is idle.
    void run(Call call);

    // Workers alive now, busy or idle.
    int workerCount() const;

private:
    // State shared with the worker threads, which may outlive this object while stuck.
    struct Shared;
    static void work(std::shared_ptr<Shared> shared, Call call);

    std::shared_ptr<Shared> shared_;
};

} // namespace quorv
