// The source-read governor: the one gate through which the program touches source folders.
// Blocking file-system work (`read`) and media work (`mediaRead`) are admitted under fixed
// limits, run off the caller's thread, and answered within a time limit: the work's value,
// its error, LibraryWorkError busy (no slot) or timeout (the limit passed), or Cancelled.
// A read its caller gave up keeps its key and slot until the blocking call really returns;
// meanwhile further reads of that key are refused at once.
//
// Keys name sources: a root's id, or "new-source" while a new folder is being connected.
// One source read per key, at most two network and one local read at once across keys;
// at most three media operations at once, one per key, counted apart from source reads.
#pragma once

#include "QuorvCore/SourceAccess/BlockingWorkers.h"
#include "QuorvCore/SourceAccess/SourceReadLedger.h"
#include "QuorvCore/SourceAccess/TimerService.h"
#include "QuorvCore/Support/LibraryWorkError.h"
#include "QuorvCore/Support/WorkDeadline.h"

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <type_traits>

namespace quorv {

class SourceIO {
public:
    struct Limits {
        int networkReads = 2;
        int localReads = 1;
        int mediaReads = 3;
        // Longest wait for a source-read slot, counted from the start of the call.
        std::chrono::milliseconds slotWait{2000};
        std::chrono::milliseconds retryPause{25};
        // The time limits callers pass: source resolution, listings, stamps and playable
        // files; metadata; overview and range stills.
        std::chrono::milliseconds sourceReadTimeout{20'000};
        std::chrono::milliseconds metadataTimeout{30'000};
        std::chrono::milliseconds previewTimeout{60'000};
        // How long an idle worker thread waits for the next read before it ends.
        std::chrono::milliseconds workerLinger{10'000};
    };

    SourceIO();
    explicit SourceIO(Limits limits);
    // Callers must have returned. Stuck calls run on and book themselves out harmlessly.
    ~SourceIO();
    SourceIO(const SourceIO&) = delete;
    SourceIO& operator=(const SourceIO&) = delete;

    const Limits& limits() const { return limits_; }

    // Runs the blocking `operation()` on a worker under the source-read limits; `timeout` is
    // counted from admission. Throws busy, timeout, Cancelled (a stop on `stop` while waiting
    // for a slot or for the result) or the operation's own error unchanged. The operation
    // may run on after the caller was answered, so it must own everything it uses.
    template <class Operation>
    std::invoke_result_t<Operation&> read(const std::string& source, bool network, std::chrono::milliseconds timeout,
                                          Operation operation, std::stop_token stop);

    // Runs `operation(token)` on a worker of its own; the token is stopped at the limit or
    // when the caller is cancelled, before the caller is answered. The key stays taken until
    // the operation really ends. Refused at once with busy; otherwise throws as `read`.
    template <class Operation>
    std::invoke_result_t<Operation&, std::stop_token> mediaRead(const std::string& source,
                                                                std::chrono::milliseconds timeout,
                                                                Operation operation, std::stop_token stop);

private:
    // Tests set the pause hook below through it.
    friend class SourceIOTestHooks;

    // Waits for a source-read slot (retrying every pause) and books it; the read's ticket.
    // Throws busy or Cancelled.
    SourceReadLedger::Ticket admit(const std::string& source, bool network, std::stop_token stop);

    template <class T>
    void armTimeout(std::chrono::milliseconds timeout, const std::shared_ptr<WorkDeadline<T>>& deadline);

    template <class T, class Call>
    static typename WorkDeadline<T>::Outcome outcomeOf(Call&& call);

    // What hands `outcome` to the waiting caller once the worker is free again.
    template <class T>
    static std::function<void()> handOver(std::shared_ptr<WorkDeadline<T>> deadline,
                                          typename WorkDeadline<T>::Outcome outcome);

    const Limits limits_;
    const std::shared_ptr<SourceReadLedger> ledger_;
    TimerService timers_;
    BlockingWorkers readWorkers_;
    BlockingWorkers mediaWorkers_;
    // Test-only: runs when a caller stopped waiting for its read, before the read is marked.
    std::function<void()> beforeAbandoning_;
};

template <class T, class Call>
typename WorkDeadline<T>::Outcome SourceIO::outcomeOf(Call&& call)
{
    using Outcome = typename WorkDeadline<T>::Outcome;
    try {
        return Outcome(std::in_place_index<0>, call());
    } catch (...) {
        return Outcome(std::in_place_index<1>, std::current_exception());
    }
}

template <class T>
std::function<void()> SourceIO::handOver(std::shared_ptr<WorkDeadline<T>> deadline,
                                         typename WorkDeadline<T>::Outcome outcome)
{
    // Shared so that the hand-over stays copyable whatever the result type.
    auto shared = std::make_shared<typename WorkDeadline<T>::Outcome>(std::move(outcome));
    return [deadline = std::move(deadline), shared] { deadline->finish(std::move(*shared)); };
}

template <class T>
void SourceIO::armTimeout(std::chrono::milliseconds timeout, const std::shared_ptr<WorkDeadline<T>>& deadline)
{
    // A finished deadline needs no time-out, and every unfinished one has a waiter holding it.
    timers_.after(timeout, [weak = std::weak_ptr<WorkDeadline<T>>(deadline)] {
        if (auto deadline = weak.lock())
            deadline->finishWithError(LibraryWorkError(LibraryWorkError::Code::timeout));
    });
}

template <class Operation>
std::invoke_result_t<Operation&> SourceIO::read(const std::string& source, bool network,
                                                std::chrono::milliseconds timeout, Operation operation,
                                                std::stop_token stop)
{
    using T = std::invoke_result_t<Operation&>;
    const SourceReadLedger::Ticket ticket = admit(source, network, stop);
    const auto expiry = std::chrono::steady_clock::now() + timeout;
    std::shared_ptr<WorkDeadline<T>> deadline;
    try {
        deadline = WorkDeadline<T>::make();
        // The end is booked before the deadline is finished, so a read that returns in time
        // has left the ledger when its caller resumes, and does not mark its key stuck.
        readWorkers_.run([deadline, ledger = ledger_, source, network, operation = std::move(operation)]() mutable {
            auto outcome = outcomeOf<T>(operation);
            ledger->finished(source, network);
            return handOver<T>(deadline, std::move(outcome));
        });
    } catch (...) {
        // No worker took the read (no thread could be made): its slot is free again.
        ledger_->finished(source, network);
        throw;
    }
    try {
        // The caller keeps the time itself: a timer per read would cost a wake of the timer
        // thread on every one of a scan's many short reads.
        return deadline->waitUntil(stop, expiry, LibraryWorkError(LibraryWorkError::Code::timeout));
    } catch (...) {
        if (beforeAbandoning_)
            beforeAbandoning_();
        ledger_->abandonIfActive(source, ticket);
        throw;
    }
}

template <class Operation>
std::invoke_result_t<Operation&, std::stop_token> SourceIO::mediaRead(const std::string& source,
                                                                      std::chrono::milliseconds timeout,
                                                                      Operation operation, std::stop_token stop)
{
    using T = std::invoke_result_t<Operation&, std::stop_token>;
    if (!ledger_->admitMedia(source))
        throw LibraryWorkError(LibraryWorkError::Code::busy);
    std::shared_ptr<WorkDeadline<T>> deadline;
    auto task = std::make_shared<std::stop_source>();
    try {
        deadline = WorkDeadline<T>::make();
        mediaWorkers_.run([deadline, ledger = ledger_, source, task, operation = std::move(operation)]() mutable {
            auto outcome = outcomeOf<T>([&] { return operation(task->get_token()); });
            ledger->mediaEnded(source);
            return handOver<T>(deadline, std::move(outcome));
        });
    } catch (...) {
        ledger_->mediaEnded(source);
        throw;
    }
    deadline->setCancel([task] { task->request_stop(); });
    armTimeout(timeout, deadline);
    return deadline->wait(stop);
}

} // namespace quorv
