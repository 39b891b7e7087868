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

    // Runs `call` on an idle worker, or on a new one when none is idle. `call` must not throw.
    void run(std::function<void()> call);

    // Workers alive now, busy or idle.
    int workerCount() const;

private:
    // State shared with the worker threads, which may outlive this object while stuck.
    struct Shared;
    static void work(std::shared_ptr<Shared> shared, std::function<void()> call);

    std::shared_ptr<Shared> shared_;
};

} // namespace quorv
