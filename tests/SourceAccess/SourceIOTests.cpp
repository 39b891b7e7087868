// The source-read governor with latched operations: admission limits, the slot wait, time
// limits counted from admission, reads given up by their callers, media operations.
#include "QuorvCore/SourceAccess/SourceIO.h"

#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/LibraryWorkError.h"
#include "TestSupport/HeldCall.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <set>
#include <thread>

namespace quorv {

class SourceIOTestHooks {
public:
    static void pauseBeforeAbandoning(SourceIO& io, std::function<void()> hook)
    {
        io.beforeAbandoning_ = std::move(hook);
    }
};

namespace {

using namespace std::chrono_literals;
using test::HeldCall;
using Clock = std::chrono::steady_clock;
using Code = LibraryWorkError::Code;

constexpr auto kLong = 10s;

SourceIO::Limits quickLimits(std::chrono::milliseconds slotWait = 1000ms)
{
    SourceIO::Limits limits;
    limits.slotWait = slotWait;
    limits.retryPause = 5ms;
    return limits;
}

std::chrono::milliseconds since(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

struct Answer {
    std::optional<int> value;
    std::optional<Code> workError;
    bool cancelled = false;
    std::chrono::milliseconds took{};
    Clock::time_point answeredAt;
};

// Calls `call` and tells what came back and how long it took.
template <class Call>
Answer answerOf(Call call)
{
    Answer answer;
    const auto start = Clock::now();
    try {
        answer.value = call();
    } catch (const LibraryWorkError& error) {
        answer.workError = error.code();
    } catch (const Cancelled&) {
        answer.cancelled = true;
    }
    answer.answeredAt = Clock::now();
    answer.took = std::chrono::duration_cast<std::chrono::milliseconds>(answer.answeredAt - start);
    return answer;
}

int quick(int value = 7)
{
    return value;
}

// A read of `key` whose operation is held, answered on another thread.
std::future<Answer> heldRead(SourceIO& io, HeldCall& held, std::string key, bool network,
                             std::chrono::milliseconds timeout = kLong, std::stop_token stop = {})
{
    return std::async(std::launch::async, [&io, key, network, timeout, stop, operation = held.blocking(1)]() mutable {
        return answerOf([&] { return io.read(key, network, timeout, std::move(operation), stop); });
    });
}

TEST(SourceIORead, ReturnsTheValueOrTheOperationsOwnError)
{
    SourceIO io(quickLimits());
    EXPECT_EQ(io.read("a", false, kLong, [] { return 42; }, {}), 42);
    struct OwnError {
        int detail;
    };
    try {
        io.read("a", true, kLong, []() -> int { throw OwnError{5}; }, {});
        FAIL() << "no error";
    } catch (const OwnError& error) {
        EXPECT_EQ(error.detail, 5);
    }
    // The failed read was booked out before its caller resumed: the key is free at once.
    EXPECT_EQ(answerOf([&] { return io.read("a", false, kLong, [] { return quick(); }, {}); }).value, 7);
}

TEST(SourceIORead, LimitIsCountedFromAdmission)
{
    SourceIO io(quickLimits(2000ms));
    HeldCall first, second;
    auto firstRead = heldRead(io, first, "a", false);
    ASSERT_TRUE(first.waitStarted());

    // "b" waits for the one local slot, then runs into its own limit.
    auto secondRead = heldRead(io, second, "b", false, 100ms);
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(second.started());
    const auto released = Clock::now();
    first.release();

    const Answer answer = secondRead.get();
    EXPECT_EQ(answer.workError, Code::timeout);
    EXPECT_TRUE(second.started());
    EXPECT_GE(answer.answeredAt - released, 100ms);
    EXPECT_LT(answer.took, 2000ms + 100ms + 1000ms);
    EXPECT_EQ(firstRead.get().value, 1);
}

TEST(SourceIORead, WaitingCallerGetsBusyAfterTheSlotWait)
{
    struct Case {
        const char* name;
        std::string key;
    };
    for (const Case& c : {Case{"same key", "a"}, Case{"another local key", "b"}}) {
        SCOPED_TRACE(c.name);
        SourceIO io(quickLimits(150ms));
        HeldCall running;
        auto runningRead = heldRead(io, running, "a", false);
        ASSERT_TRUE(running.waitStarted());

        HeldCall waiting;
        const Answer answer = answerOf([&] { return io.read(c.key, false, kLong, waiting.blocking(2), {}); });
        EXPECT_EQ(answer.workError, Code::busy);
        EXPECT_GE(answer.took, 150ms);
        EXPECT_FALSE(waiting.started());

        running.release();
        EXPECT_EQ(runningRead.get().value, 1);
    }
}

TEST(SourceIORead, TwoNetworkReadsAndOneLocalReadAtOnce)
{
    SourceIO io(quickLimits(150ms));
    HeldCall n1, n2;
    auto read1 = heldRead(io, n1, "n1", true);
    auto read2 = heldRead(io, n2, "n2", true);
    ASSERT_TRUE(n1.waitStarted());
    ASSERT_TRUE(n2.waitStarted());

    // A third network read finds no slot; a local read is admitted at once.
    EXPECT_EQ(answerOf([&] { return io.read("n3", true, kLong, [] { return quick(); }, {}); }).workError, Code::busy);
    HeldCall local;
    auto localRead = heldRead(io, local, "l1", false);
    ASSERT_TRUE(local.waitStarted());

    // One local read at a time, whatever the key.
    EXPECT_EQ(answerOf([&] { return io.read("l2", false, kLong, [] { return quick(); }, {}); }).workError, Code::busy);

    n1.release();
    EXPECT_EQ(read1.get().value, 1);
    EXPECT_EQ(answerOf([&] { return io.read("n3", true, kLong, [] { return quick(3); }, {}); }).value, 3);
    local.release();
    EXPECT_EQ(localRead.get().value, 1);
    EXPECT_EQ(answerOf([&] { return io.read("l2", false, kLong, [] { return quick(4); }, {}); }).value, 4);
    n2.release();
    EXPECT_EQ(read2.get().value, 1);
}

TEST(SourceIORead, AbandonedReadKeepsItsKeyAndSlotUntilItReturns)
{
    SourceIO io(quickLimits(1000ms));
    HeldCall stuck;
    const Answer gaveUp = answerOf([&] { return io.read("a", false, 50ms, stuck.blocking(1), {}); });
    EXPECT_EQ(gaveUp.workError, Code::timeout);
    EXPECT_GE(gaveUp.took, 50ms);

    // Its own key is refused at once, without the slot wait.
    const Answer sameKey = answerOf([&] { return io.read("a", false, kLong, [] { return quick(); }, {}); });
    EXPECT_EQ(sameKey.workError, Code::busy);
    EXPECT_LT(sameKey.took, 500ms);
    // The stuck read still holds the one local slot: another local key waits, then is refused.
    const Answer otherKey = answerOf([&] { return io.read("b", false, kLong, [] { return quick(); }, {}); });
    EXPECT_EQ(otherKey.workError, Code::busy);
    EXPECT_GE(otherKey.took, 1000ms);
    // A network read is not held up by a stuck local one.
    EXPECT_EQ(io.read("c", true, kLong, [] { return quick(5); }, {}), 5);

    stuck.release();
    ASSERT_TRUE(stuck.waitLetGo());
    EXPECT_EQ(io.read("a", false, kLong, [] { return quick(6); }, {}), 6);
    EXPECT_EQ(io.read("b", false, kLong, [] { return quick(8); }, {}), 8);
}

TEST(SourceIORead, AGivenUpReadThatEndedLeavesTheNextReadOfItsKeyAlone)
{
    SourceIO io(quickLimits(kLong));
    test::Gate gaveUp;
    test::Gate markNow;
    SourceIOTestHooks::pauseBeforeAbandoning(io, [&] {
        gaveUp.open();
        markNow.waitFor();
    });

    // The first read times out; before its caller marks it, it returns and a second read
    // of the same key is admitted and runs.
    HeldCall first;
    HeldCall second;
    std::future<Answer> firstAnswer = heldRead(io, first, "a", false, 1ms);
    ASSERT_TRUE(gaveUp.waitFor());
    first.release();
    ASSERT_TRUE(first.waitLetGo());
    std::future<Answer> secondAnswer = heldRead(io, second, "a", false);
    ASSERT_TRUE(second.waitStarted());
    markNow.open();
    EXPECT_EQ(firstAnswer.get().workError, Code::timeout);

    // The running read is healthy: a caller that comes now waits for its slot (and, stopped
    // already, is answered at its first pause) instead of being refused as busy.
    std::stop_source stopped;
    stopped.request_stop();
    const Answer third = answerOf([&] { return io.read("a", false, kLong, [] { return quick(); }, stopped.get_token()); });
    EXPECT_TRUE(third.cancelled);
    EXPECT_FALSE(third.workError);

    second.release();
    EXPECT_EQ(secondAnswer.get().value, 1);
    EXPECT_EQ(io.read("a", false, kLong, [] { return quick(); }, {}), 7);
}

TEST(SourceIORead, CancelledCallerReturnsAtOnceWhileTheCallKeepsItsSlot)
{
    SourceIO io(quickLimits(1000ms));
    HeldCall held;
    std::stop_source caller;
    auto read = heldRead(io, held, "a", true, kLong, caller.get_token());
    ASSERT_TRUE(held.waitStarted());
    const auto stopped = Clock::now();
    caller.request_stop();
    ASSERT_EQ(read.wait_for(2s), std::future_status::ready) << "the caller was not answered at once";
    const Answer answer = read.get();
    EXPECT_TRUE(answer.cancelled);
    EXPECT_LT(since(stopped), 1000ms);
    EXPECT_FALSE(held.letGo());

    const Answer sameKey = answerOf([&] { return io.read("a", true, kLong, [] { return quick(); }, {}); });
    EXPECT_EQ(sameKey.workError, Code::busy);
    EXPECT_LT(sameKey.took, 500ms);

    held.release();
    ASSERT_TRUE(held.waitLetGo());
    EXPECT_EQ(io.read("a", true, kLong, [] { return quick(9); }, {}), 9);
}

TEST(SourceIORead, CallerCancelledBeforeItCalls)
{
    SourceIO io(quickLimits(1000ms));
    std::stop_source cancelled;
    cancelled.request_stop();

    // Admitted: the operation still runs to its end while the caller is answered at once.
    HeldCall admitted;
    const Answer first = answerOf([&] { return io.read("a", false, kLong, admitted.blocking(1), cancelled.get_token()); });
    EXPECT_TRUE(first.cancelled);
    EXPECT_TRUE(admitted.waitStarted());

    // Not admitted (the local slot is taken): the first pause answers with the cancellation.
    HeldCall waiting;
    const Answer second = answerOf([&] { return io.read("b", false, kLong, waiting.blocking(2), cancelled.get_token()); });
    EXPECT_TRUE(second.cancelled);
    EXPECT_LT(second.took, 500ms);
    EXPECT_FALSE(waiting.started());

    admitted.release();
    ASSERT_TRUE(admitted.waitLetGo());
    EXPECT_EQ(io.read("a", false, kLong, [] { return quick(); }, {}), 7);
}

TEST(SourceIORead, SequentialReadsReuseTheirWorkers)
{
    SourceIO io(quickLimits());
    std::set<std::thread::id> threads;
    for (int i = 0; i < 200; ++i)
        threads.insert(io.read("a", false, kLong, [] { return std::this_thread::get_id(); }, {}));
    // Each answer arrives only once its worker waits for the next read.
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

// A media read of `key` whose operation is held, answered on another thread.
std::future<Answer> heldMedia(SourceIO& io, HeldCall& held, std::string key, bool honoursStop = true)
{
    return std::async(std::launch::async, [&io, key, operation = held.media(1, honoursStop)]() mutable {
        return answerOf([&] { return io.mediaRead(key, kLong, std::move(operation), {}); });
    });
}

TEST(SourceIOMedia, ThreeAtOnceOnePerKeyApartFromSourceReads)
{
    SourceIO io(quickLimits());
    HeldCall m1, m2, m3;
    auto read1 = heldMedia(io, m1, "m1");
    auto read2 = heldMedia(io, m2, "m2");
    auto read3 = heldMedia(io, m3, "m3");
    ASSERT_TRUE(m1.waitStarted() && m2.waitStarted() && m3.waitStarted());

    for (const char* key : {"m4", "m1"}) {
        SCOPED_TRACE(key);
        const Answer refused = answerOf([&] { return io.mediaRead(key, kLong, [](std::stop_token) { return 1; }, {}); });
        EXPECT_EQ(refused.workError, Code::busy);
        EXPECT_LT(refused.took, 500ms);
    }
    // A source read of a key with a media read runs beside it.
    EXPECT_EQ(io.read("m1", false, kLong, [] { return quick(); }, {}), 7);

    m1.release();
    EXPECT_EQ(read1.get().value, 1);
    EXPECT_EQ(io.mediaRead("m4", kLong, [](std::stop_token) { return 4; }, {}), 4);
    m2.release();
    m3.release();
    EXPECT_EQ(read2.get().value, 1);
    EXPECT_EQ(read3.get().value, 1);
}

TEST(SourceIOMedia, LimitStopsTheOperationAndItsKeyStaysTakenUntilItEnds)
{
    for (bool honoursStop : {true, false}) {
        SCOPED_TRACE(honoursStop ? "operation honours its stop" : "operation ignores its stop");
        SourceIO io(quickLimits());
        HeldCall held;
        const Answer answer = answerOf([&] { return io.mediaRead("m", 50ms, held.media(1, honoursStop), {}); });
        EXPECT_EQ(answer.workError, Code::timeout);
        EXPECT_GE(answer.took, 50ms);
        ASSERT_TRUE(held.started());
        // Stopped before the caller was answered.
        EXPECT_TRUE(held.token().stop_requested());

        if (!honoursStop) {
            const Answer again = answerOf([&] { return io.mediaRead("m", kLong, [](std::stop_token) { return 2; }, {}); });
            EXPECT_EQ(again.workError, Code::busy);
            EXPECT_FALSE(held.letGo());
            held.release();
        }
        ASSERT_TRUE(held.waitLetGo());
        EXPECT_TRUE(held.sawStop());
        EXPECT_EQ(io.mediaRead("m", kLong, [](std::stop_token) { return 3; }, {}), 3);
    }
}

TEST(SourceIOMedia, CancelledCallerStopsTheOperation)
{
    SourceIO io(quickLimits());
    HeldCall held;
    std::stop_source caller;
    auto read = std::async(std::launch::async, [&io, &caller, operation = held.media(1, true)]() mutable {
        return answerOf([&] { return io.mediaRead("m", kLong, std::move(operation), caller.get_token()); });
    });
    ASSERT_TRUE(held.waitStarted());
    caller.request_stop();
    ASSERT_EQ(read.wait_for(2s), std::future_status::ready);
    EXPECT_TRUE(read.get().cancelled);
    EXPECT_TRUE(held.token().stop_requested());
    ASSERT_TRUE(held.waitLetGo());
}

TEST(SourceIO, StuckCallsOutliveTheGovernor)
{
    HeldCall stuckRead, stuckMedia;
    {
        SourceIO io(quickLimits());
        EXPECT_EQ(answerOf([&] { return io.read("a", true, 30ms, stuckRead.blocking(1), {}); }).workError, Code::timeout);
        EXPECT_EQ(answerOf([&] { return io.mediaRead("a", 30ms, stuckMedia.media(1, false), {}); }).workError,
                  Code::timeout);
    }
    // The calls return after the governor is gone and book themselves out on what they share.
    stuckRead.release();
    stuckMedia.release();
    EXPECT_TRUE(stuckRead.waitLetGo());
    EXPECT_TRUE(stuckMedia.waitLetGo());
}

} // namespace
} // namespace quorv
