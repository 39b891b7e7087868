// One background job of the model: a std::jthread that runs a blocking core call with its
// stop token, then posts the outcome (value or exception) to the main thread, where the
// completion runs with the context object (the model) as receiver: a completion posted to a
// context that is gone is dropped. Cancelling only requests the stop; the call decides when
// to end. The owner keeps the handle until the completion has run; destroying the handle
// requests the stop and waits for the call to return.
#pragma once

#include "App/Model/TaskOutcome.h"

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <variant>

namespace quorv {

class ModelTask {
public:
    // Starts `work(std::stop_token)` on a new thread; `done(TaskOutcome<R>)` runs later on the
    // context's thread. A call returning void gives a TaskOutcome<std::monostate>.
    template <class Work, class Done>
    static std::unique_ptr<ModelTask> start(QObject* context, Work work, Done done)
    {
        auto task = std::unique_ptr<ModelTask>(new ModelTask);
        ModelTask* self = task.get();
        task->thread_ = std::jthread([self, context, work = std::move(work), done = std::move(done)](std::stop_token stop) mutable {
            auto outcome = run(work, stop);
            QMetaObject::invokeMethod(
                context, [done = std::move(done), outcome = std::move(outcome)]() mutable { done(std::move(outcome)); },
                Qt::QueuedConnection);
            self->finished_ = true;
        });
        return task;
    }

    ModelTask(const ModelTask&) = delete;
    ModelTask& operator=(const ModelTask&) = delete;
    // Requests the stop and joins.
    ~ModelTask() = default;

    void cancel() { thread_.request_stop(); }
    bool cancelled() const { return thread_.get_stop_token().stop_requested(); }
    // The call has returned and its outcome is posted.
    bool finished() const { return finished_; }

private:
    ModelTask() = default;

    template <class Work>
    static auto run(Work& work, std::stop_token stop)
    {
        using Result = std::invoke_result_t<Work&, std::stop_token>;
        using Value = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;
        try {
            if constexpr (std::is_void_v<Result>) {
                work(stop);
                return TaskOutcome<Value>::success(std::monostate{});
            } else {
                return TaskOutcome<Value>::success(work(stop));
            }
        } catch (...) {
            return TaskOutcome<Value>::failure(std::current_exception());
        }
    }

    std::atomic<bool> finished_ = false;
    // Last: joined first.
    std::jthread thread_;
};

} // namespace quorv
