// The model's background jobs that no field keeps (a folder connection, the server stop at
// quit, ...): each handle is held until its completion has run on the main thread, so
// destroying the group stops and waits for the jobs still running.
#pragma once

#include "App/Model/ModelTask.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace quorv {

class TaskGroup {
public:
    TaskGroup() = default;
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;
    // Requests every stop, then joins every job.
    ~TaskGroup() { cancelAll(); }

    // Starts a job as ModelTask::start does; the group keeps it until `done` has run.
    template <class Work, class Done>
    void start(QObject* context, Work work, Done done)
    {
        const std::uint64_t id = nextID_++;
        tasks_.emplace(id, ModelTask::start(context, std::move(work), [this, id, done = std::move(done)](auto outcome) mutable {
            done(std::move(outcome));
            tasks_.erase(id);
        }));
    }

    // Cancels a job its field lets go of and keeps it until its thread has ended, so that
    // letting go never waits on the main thread.
    void retire(std::unique_ptr<ModelTask> task)
    {
        if (!task)
            return;
        task->cancel();
        std::erase_if(retired_, [](const std::unique_ptr<ModelTask>& old) { return old->finished(); });
        retired_.push_back(std::move(task));
    }

    void cancelAll()
    {
        for (auto& [id, task] : tasks_)
            task->cancel();
        for (auto& task : retired_)
            task->cancel();
    }

private:
    std::uint64_t nextID_ = 0;
    std::map<std::uint64_t, std::unique_ptr<ModelTask>> tasks_;
    std::vector<std::unique_ptr<ModelTask>> retired_;
};

} // namespace quorv
