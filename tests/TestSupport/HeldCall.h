// Latches for tests of work under time limits: a Gate opens once and stays open; a HeldCall
// makes blocking operations that report when they start, block until released, and report
// when whoever ran them has let go of them (for the source-read governor: after it booked
// the read out). Every wait has a bound, so a fault fails a test instead of hanging it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>

namespace quorv::test {

class Gate {
public:
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    bool isOpen()
    {
        std::lock_guard lock(mutex_);
        return open_;
    }
    // True once open; false after `limit` (or a stop on `stop`) while still closed.
    bool waitFor(std::chrono::milliseconds limit = std::chrono::seconds(10), std::stop_token stop = {})
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, stop, limit, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool open_ = false;
};

class HeldCall {
public:
    HeldCall() = default;
    // Releases the call, so nothing a test left blocked outlives the test by long.
    ~HeldCall() { state_->release.open(); }
    HeldCall(const HeldCall&) = delete;
    HeldCall& operator=(const HeldCall&) = delete;

    // A blocking operation that returns `value` once released (or after ten seconds).
    template <class T>
    auto blocking(T value)
    {
        return [state = state_, signal = letGoSignal(), value] {
            state->started.open();
            state->release.waitFor();
            return value;
        };
    }

    // A media operation that returns `value` once released; when `honoursStop`, it ends
    // with Cancelled as soon as its token is stopped, and otherwise ignores the token.
    template <class T>
    auto media(T value, bool honoursStop)
    {
        return [state = state_, signal = letGoSignal(), value, honoursStop](std::stop_token token) {
            state->token = token;
            state->started.open();
            state->release.waitFor(std::chrono::seconds(10), honoursStop ? token : std::stop_token());
            if (token.stop_requested()) {
                state->sawStop.open();
                if (honoursStop)
                    throw std::runtime_error("stopped");
            }
            return value;
        };
    }

    bool waitStarted() { return state_->started.waitFor(); }
    bool started() { return state_->started.isOpen(); }
    void release() { state_->release.open(); }
    bool waitLetGo() { return state_->letGo.waitFor(); }
    bool letGo() { return state_->letGo.isOpen(); }
    bool sawStop() { return state_->sawStop.isOpen(); }
    // The token a media operation was handed (valid once it started).
    const std::stop_token& token() { return state_->token; }

private:
    struct State {
        Gate started, release, letGo, sawStop;
        std::stop_token token;
    };
    class LetGo {
    public:
        explicit LetGo(std::shared_ptr<State> state) : state_(std::move(state)) {}
        ~LetGo() { state_->letGo.open(); }
        LetGo(const LetGo&) = delete;
        LetGo& operator=(const LetGo&) = delete;

    private:
        std::shared_ptr<State> state_;
    };
    // Shared by every copy of one operation; the last copy to go opens `letGo`.
    std::shared_ptr<LetGo> letGoSignal() { return std::make_shared<LetGo>(state_); }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace quorv::test
