// A one-shot rendezvous of one piece of work, one timer and one waiting caller: the first
// finish (the work's result, the timer's time-out, the waiter's cancellation) decides what
// the caller receives and every later outcome is dropped. It lets a caller stop waiting for
// work that cannot be interrupted while that work runs on to its end in the background.
//
// Calling pattern: make the deadline (shared by waiter, work and timer); start the work so
// that it ends with finish(); arm a timer that finishes with the time-out error; where the
// work can be stopped, setCancel(); then wait() (or install() a continuation). A waiter that
// keeps its own time calls waitUntil() instead of arming a timer.
#pragma once

#include "QuorvCore/Support/BriefSpin.h"
#include "QuorvCore/Support/Cancelled.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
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
        std::optional<Outcome> stored;
        if (continuation)
            stored = *result_;
        lock.unlock();
        if (cancel)
            cancel();
        if (continuation)
            continuation(*stored);
        lock.lock();
        resumed_.store(true, std::memory_order_release);
        // Notified under the lock: a waiter that sees resumed_ may destroy the deadline.
        delivered_.notify_all();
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
    // requested on the token finishes the deadline with Cancelled. Once only, and not beside
    // install(): the outcome is moved out to the caller.
    T wait(std::stop_token token)
    {
        std::stop_callback onStop(token, [this] { finishWithError(Cancelled()); });
        spinUntilSet(resumed_, kSpin);
        std::unique_lock lock(mutex_);
        delivered_.wait(lock, [this] { return resumed_.load(); });
        return takeOutcome();
    }

    // As wait(), and a deadline still unfinished at `expiry` finishes with `lateError`: the
    // time limit of a waiter that keeps its own time, with no timer to arm.
    template <class Error>
    T waitUntil(std::stop_token token, std::chrono::steady_clock::time_point expiry, Error lateError)
    {
        std::stop_callback onStop(token, [this] { finishWithError(Cancelled()); });
        spinUntilSet(resumed_, kSpin);
        std::unique_lock lock(mutex_);
        if (!delivered_.wait_until(lock, expiry, [this] { return resumed_.load(); })) {
            lock.unlock();
            finishWithError(std::move(lateError));
            lock.lock();
            delivered_.wait(lock, [this] { return resumed_.load(); });
        }
        return takeOutcome();
    }

private:
    // How long a waiter polls before it sleeps: quick work answers within it.
    static constexpr std::chrono::microseconds kSpin{20};

    WorkDeadline() = default;

    // The outcome a resumed waiter receives; called under the lock.
    T takeOutcome()
    {
        Outcome outcome = std::move(*result_);
        if (outcome.index() == 1)
            std::rethrow_exception(std::get<1>(outcome));
        return std::get<0>(std::move(outcome));
    }

    // Guards the fields below; held only while they are read or written.
    std::mutex mutex_;
    std::optional<Outcome> result_;
    Continuation continuation_;
    CancelAction cancel_;
    // Set once the first finish has run its cancel action and continuation; wakes wait().
    // Written under the lock, polled without it for a moment before a waiter sleeps.
    std::atomic<bool> resumed_ = false;
    std::condition_variable delivered_;
};

} // namespace quorv
