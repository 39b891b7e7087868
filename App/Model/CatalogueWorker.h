// The one thread on which the model makes its short catalogue calls (a counter read, a
// single write), so that the main thread never waits on the database. Calls run one after
// another in submission order and their completions are posted to the context object (the
// model) in the same order. Destruction runs every call already submitted (a save issued
// while quitting still reaches the catalogue), then ends the thread; completions that arrive
// after the context is gone are dropped.
#pragma once

#include "App/Model/TaskOutcome.h"

#include <QMetaObject>
#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <variant>

namespace quorv {

class CatalogueWorker {
public:
    explicit CatalogueWorker(QObject* context);
    ~CatalogueWorker();
    CatalogueWorker(const CatalogueWorker&) = delete;
    CatalogueWorker& operator=(const CatalogueWorker&) = delete;

    // Queues `call()`; `done(TaskOutcome<R>)` runs later on the context's thread. A call
    // returning void gives a TaskOutcome<std::monostate>.
    template <class Call, class Done>
    void submit(Call call, Done done)
    {
        enqueue([context = context_, call = std::move(call), done = std::move(done)]() mutable {
            auto outcome = run(call);
            QMetaObject::invokeMethod(
                context, [done = std::move(done), outcome = std::move(outcome)]() mutable { done(std::move(outcome)); },
                Qt::QueuedConnection);
        });
    }

    // Queues a call whose outcome nobody reads.
    void submit(std::function<void()> call);

private:
    template <class Call>
    static auto run(Call& call)
    {
        using Result = std::invoke_result_t<Call&>;
        using Value = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;
        try {
            if constexpr (std::is_void_v<Result>) {
                call();
                return TaskOutcome<Value>::success(std::monostate{});
            } else {
                return TaskOutcome<Value>::success(call());
            }
        } catch (...) {
            return TaskOutcome<Value>::failure(std::current_exception());
        }
    }

    void enqueue(std::function<void()> job);
    void serve();

    QObject* const context_;
    // Guards queue_ and stopping_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    // Last: started once the queue exists.
    std::thread thread_;
};

} // namespace quorv
