// A one-shot rendezvous of one piece of work, one timer and one waiting caller: the first
// finish (the work's result, the timer's time-out, the waiter's cancellation) decides what
// the caller receives and every later outcome is dropped. It lets a caller stop waiting for
// work that cannot be interrupted while that work runs on to its end in the background.
//
// Calling pattern: make the deadline (shared by waiter, work and timer); start the work so
// that it ends with finish(); arm a timer that finishes with the time-out error; where the
// work can be stopped, setCancel(); then wait() (or install() a continuation).
#pragma once

#include "QuorvCore/Support/Cancelled.h"

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>
#include <variant>

namespace quorv {

template <class T>
class WorkDeadline {
public:
    // A value of the work's type or an error.
    using Outcome = std::variant<T, std::exception_ptr>;
    // Resumes the waiter once, from whichever thread delivers the outcome.
    using Continuation = std::function<void(const Outcome&)>;
    // Stops the work; must be safe to call from any thread.
    using CancelAction = std::function<void()>;

    // The waiter, the work and the timer each hold a reference.
    static std::shared_ptr<WorkDeadline> make() { return std::shared_ptr<WorkDeadline>(new WorkDeadline()); }

    WorkDeadline(const WorkDeadline&) = delete;
    WorkDeadline& operator=(const WorkDeadline&) = delete;

    // Stores the waiter until the first finish, or resumes it at once when an outcome is
    // already stored. A continuation installed earlier is replaced.
    void install(Continuation continuation)
    {
        std::unique_lock lock(mutex_);
        if (!result_) {
            continuation_ = std::move(continuation);
            return;
        }
        const Outcome outcome = *result_;
        lock.unlock();
        continuation(outcome);
    }

    // The first call stores the outcome, then runs the cancel action and resumes the
    // waiter, in that order and outside the lock. Later calls do nothing.
    void finish(Outcome outcome)
    {
        std::unique_lock lock(mutex_);
        if (result_)
            return;
        result_ = std::move(outcome);
        Continuation continuation = std::exchange(continuation_, nullptr);
        CancelAction cancel = std::exchange(cancel_, nullptr);
        const Outcome stored = *result_;
        lock.unlock();
        if (cancel)
            cancel();
        if (continuation)
            continuation(stored);
    }

    void finishWithValue(T value) { finish(Outcome(std::in_place_index<0>, std::move(value))); }

    template <class Error>
    void finishWithError(Error error)
    {
        finish(Outcome(std::in_place_index<1>, std::make_exception_ptr(std::move(error))));
    }

    // Stores the action a finish runs to stop the work (dropping an earlier one unrun).
    // When an outcome is already stored the action runs at once, so the work is stopped
    // even though the first finish found no action.
    void setCancel(CancelAction action)
    {
        std::unique_lock lock(mutex_);
        if (!result_) {
            cancel_ = std::move(action);
            return;
        }
        lock.unlock();
        action();
    }

    // Blocks until the first outcome and returns its value or throws its error. A stop
    // requested on the token finishes the deadline with Cancelled.
    T wait(std::stop_token token)
    {
        auto promise = std::make_shared<std::promise<Outcome>>();
        std::future<Outcome> resumed = promise->get_future();
        std::stop_callback onStop(token, [this] { finishWithError(Cancelled()); });
        install([promise](const Outcome& outcome) { promise->set_value(outcome); });
        Outcome outcome = resumed.get();
        if (outcome.index() == 1)
            std::rethrow_exception(std::get<1>(outcome));
        return std::get<0>(std::move(outcome));
    }

private:
    WorkDeadline() = default;

    // Guards the three fields below; held only while they are read or written.
    std::mutex mutex_;
    std::optional<Outcome> result_;
    Continuation continuation_;
    CancelAction cancel_;
};

} // namespace quorv
