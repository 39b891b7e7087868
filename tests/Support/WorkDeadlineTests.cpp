#include "QuorvCore/Support/WorkDeadline.h"

#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/LibraryWorkError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorv {
namespace {

using Deadline = WorkDeadline<int>;

std::string describe(const Deadline::Outcome& outcome)
{
    if (outcome.index() == 0)
        return "value " + std::to_string(std::get<0>(outcome));
    try {
        std::rethrow_exception(std::get<1>(outcome));
    } catch (const LibraryWorkError& error) {
        return std::string("error ") + std::string(error.agentCode());
    } catch (const Cancelled&) {
        return "error cancelled";
    }
}

// One scripted call on the deadline; every side effect is written to the log.
enum class Step { install, finishValue1, finishValue2, finishTimeout, setCancel };

struct DeadlineCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expectedLog;
};

TEST(WorkDeadline, FirstFinishDecidesAndRunsCancelBeforeResuming)
{
    const DeadlineCase cases[] = {
        {"finish before install resumes the waiter at once",
         {Step::finishValue1, Step::install},
         {"resume value 1"}},
        {"finish before the cancel action: the action runs when set",
         {Step::install, Step::finishValue1, Step::setCancel},
         {"resume value 1", "cancel"}},
        {"cancel action set before runs at the first finish, before the waiter resumes",
         {Step::setCancel, Step::install, Step::finishTimeout},
         {"cancel", "resume error timeout"}},
        {"late value after the time-out is dropped",
         {Step::install, Step::setCancel, Step::finishTimeout, Step::finishValue1},
         {"cancel", "resume error timeout"}},
        {"second finish before install is dropped",
         {Step::finishValue2, Step::finishValue1, Step::install},
         {"resume value 2"}},
        {"no finish leaves the waiter and action waiting",
         {Step::setCancel, Step::install},
         {}},
        {"an action replaced before the finish is dropped unrun",
         {Step::setCancel, Step::setCancel, Step::finishValue1},
         {"cancel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto deadline = Deadline::make();
        std::vector<std::string> log;
        for (Step step : c.steps) {
            switch (step) {
            case Step::install:
                deadline->install([&](const Deadline::Outcome& outcome) { log.push_back("resume " + describe(outcome)); });
                break;
            case Step::finishValue1:
                deadline->finishWithValue(1);
                break;
            case Step::finishValue2:
                deadline->finishWithValue(2);
                break;
            case Step::finishTimeout:
                deadline->finishWithError(LibraryWorkError(LibraryWorkError::Code::timeout));
                break;
            case Step::setCancel:
                deadline->setCancel([&] { log.push_back("cancel"); });
                break;
            }
        }
        EXPECT_EQ(log, c.expectedLog);
    }
}

TEST(WorkDeadline, WaitReturnsTheWorksValueOrThrowsTheFirstError)
{
    auto finished = Deadline::make();
    std::jthread work([finished] { finished->finishWithValue(42); });
    EXPECT_EQ(finished->wait({}), 42);

    auto timedOut = Deadline::make();
    std::jthread timer([timedOut] { timedOut->finishWithError(LibraryWorkError(LibraryWorkError::Code::timeout)); });
    try {
        timedOut->wait({});
        FAIL() << "expected the time-out";
    } catch (const LibraryWorkError& error) {
        EXPECT_EQ(error.code(), LibraryWorkError::Code::timeout);
    }
}

TEST(WorkDeadline, StoppingTheWaiterFinishesWithCancelledAndStopsTheWork)
{
    auto deadline = Deadline::make();
    std::atomic<int> cancels = 0;
    deadline->setCancel([&] { ++cancels; });
    std::stop_source waiterStop;
    std::jthread stopper([&] { waiterStop.request_stop(); });
    EXPECT_THROW(deadline->wait(waiterStop.get_token()), Cancelled);
    stopper.join();
    deadline->finishWithValue(7); // the work ending later changes nothing
    EXPECT_EQ(cancels.load(), 1);

    // A token stopped before waiting starts still resumes the waiter.
    auto early = Deadline::make();
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_THROW(early->wait(stopped.get_token()), Cancelled);
}

TEST(WorkDeadline, AWaiterThatKeepsItsOwnTimeFinishesWithItsErrorAtTheExpiry)
{
    using Clock = std::chrono::steady_clock;
    const auto timeout = [] { return LibraryWorkError(LibraryWorkError::Code::timeout); };

    // Work that ends in time gives its value, however far the expiry.
    auto inTime = Deadline::make();
    std::jthread work([inTime] { inTime->finishWithValue(42); });
    EXPECT_EQ(inTime->waitUntil({}, Clock::now() + std::chrono::hours(1), timeout()), 42);

    // Work that never ends: the expiry finishes the deadline, stopping the work first.
    auto late = Deadline::make();
    std::atomic<int> cancels = 0;
    late->setCancel([&] { ++cancels; });
    const auto expiry = Clock::now() + std::chrono::milliseconds(50);
    try {
        late->waitUntil({}, expiry, timeout());
        FAIL() << "expected the time-out";
    } catch (const LibraryWorkError& error) {
        EXPECT_EQ(error.code(), LibraryWorkError::Code::timeout);
    }
    EXPECT_GE(Clock::now(), expiry);
    EXPECT_EQ(cancels.load(), 1) << "the work is stopped before its waiter resumes";
    late->finishWithValue(7); // the work ending later changes nothing
    EXPECT_EQ(cancels.load(), 1);

    // A stop ends the wait before the expiry.
    auto stopped = Deadline::make();
    std::stop_source waiterStop;
    std::jthread stopper([&] { waiterStop.request_stop(); });
    EXPECT_THROW(stopped->waitUntil(waiterStop.get_token(), Clock::now() + std::chrono::hours(1), timeout()),
                 Cancelled);
}

TEST(WorkDeadline, ConcurrentFinishesGiveOneOutcomeAndOneCancel)
{
    constexpr int kRounds = 100;
    constexpr int kFinishers = 6;
    for (int round = 0; round < kRounds; ++round) {
        auto deadline = Deadline::make();
        std::atomic<int> cancels = 0;
        std::atomic<int> resumes = 0;
        std::mutex winnerMutex;
        std::vector<int> winners;
        std::barrier start(kFinishers + 2);
        std::vector<std::jthread> threads;
        for (int i = 0; i < kFinishers; ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                deadline->finishWithValue(i);
            });
        threads.emplace_back([&] {
            start.arrive_and_wait();
            deadline->setCancel([&] { ++cancels; });
        });
        threads.emplace_back([&] {
            start.arrive_and_wait();
            deadline->install([&](const Deadline::Outcome& outcome) {
                ++resumes;
                std::lock_guard lock(winnerMutex);
                winners.push_back(std::get<0>(outcome));
            });
        });
        threads.clear();
        ASSERT_EQ(resumes.load(), 1) << "round " << round;
        ASSERT_EQ(cancels.load(), 1) << "round " << round;
        ASSERT_EQ(winners.size(), 1u);
        EXPECT_GE(winners[0], 0);
        EXPECT_LT(winners[0], kFinishers);
    }
}

} // namespace
} // namespace quorv
