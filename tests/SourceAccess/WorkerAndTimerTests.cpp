// The two pieces under the governor: lingering worker threads and the shared timer thread.
#include "QuorvCore/SourceAccess/BlockingWorkers.h"
#include "QuorvCore/SourceAccess/TimerService.h"

#include "TestSupport/HeldCall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quorv {
namespace {

using namespace std::chrono_literals;

// Waits up to ten seconds for `condition`.
template <class Condition>
bool eventually(Condition condition)
{
    for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
        if (condition())
            return true;
        std::this_thread::sleep_for(2ms);
    }
    return condition();
}

TEST(BlockingWorkers, AStuckWorkerIsNotReusedAndIdleWorkersEnd)
{
    BlockingWorkers workers(50ms);
    test::Gate release;
    test::Gate firstStarted;
    workers.run([&] {
        firstStarted.open();
        release.waitFor();
        return [] {};
    });
    ASSERT_TRUE(firstStarted.waitFor());

    test::Gate secondRan;
    workers.run([&] { return [&] { secondRan.open(); }; });
    EXPECT_TRUE(secondRan.waitFor());
    EXPECT_EQ(workers.workerCount(), 2);

    release.open();
    EXPECT_TRUE(eventually([&] { return workers.workerCount() == 0; }));
}

TEST(BlockingWorkers, EachIdleWorkerTakesOneOfTheNextCalls)
{
    constexpr int kCalls = 3;
    BlockingWorkers workers(10s);
    // Runs kCalls calls at once, each held until all of them have started. The calls share
    // their state, so a call left running by a failed round touches nothing freed.
    const auto runTogether = [&] {
        struct Round {
            test::Gate started[kCalls];
            test::Gate release;
            std::atomic<int> handedOver = 0;
        };
        auto round = std::make_shared<Round>();
        for (int call = 0; call < kCalls; ++call)
            workers.run([round, call] {
                round->started[call].open();
                round->release.waitFor();
                return [round] { ++round->handedOver; };
            });
        bool allStarted = true;
        for (test::Gate& gate : round->started)
            allStarted = gate.waitFor() && allStarted;
        round->release.open();
        return allStarted && eventually([&] { return round->handedOver == kCalls; });
    };
    ASSERT_TRUE(runTogether());
    EXPECT_EQ(workers.workerCount(), kCalls);
    // Every idle worker is woken for a call of its own: none is lost, none starts a thread.
    for (int round = 0; round < 20; ++round)
        ASSERT_TRUE(runTogether()) << "round " << round;
    EXPECT_EQ(workers.workerCount(), kCalls);
}

TEST(TimerService, RunsActionsInDueOrderNotBeforeTheirTime)
{
    TimerService timers;
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::chrono::steady_clock::duration> late;
    const auto start = std::chrono::steady_clock::now();
    for (int delayMs : {60, 20, 40, 20}) {
        timers.after(std::chrono::milliseconds(delayMs), [&, delayMs] {
            std::lock_guard lock(mutex);
            order.push_back(delayMs);
            late.push_back(std::chrono::steady_clock::now() - start - std::chrono::milliseconds(delayMs));
        });
    }
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return order.size() == 4;
    }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<int>{20, 20, 40, 60}));
    for (auto lateness : late)
        EXPECT_GE(lateness.count(), 0);
}

TEST(TimerService, DropsPendingActionsWhenItGoes)
{
    auto ran = std::make_shared<test::Gate>();
    {
        TimerService timers;
        timers.after(10ms, [] {});
        timers.after(200ms, [ran] { ran->open(); });
    }
    EXPECT_FALSE(ran->waitFor(400ms));
}

} // namespace
} // namespace quorv
