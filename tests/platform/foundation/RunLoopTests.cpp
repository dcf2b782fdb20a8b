#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Locked.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/ParsePool.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnvironment.h"

namespace {
yv::RunLoop& loop() { return yv::RunLoop::main(); }
}  // namespace

TEST(RunLoop, MainQueueRunsInPostingOrderIncludingTasksPostedWhilePumping) {
    std::vector<int> order;
    loop().post([&] {
        order.push_back(1);
        loop().post([&] { order.push_back(3); });
    });
    loop().post([&] { order.push_back(2); });
    EXPECT_EQ(loop().pump(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(RunLoop, DelayedCallsRunInTimeOrderOnlyWhenTheClockReachesThem) {
    std::vector<std::string> order;
    loop().postDelayed(2.0, [&] { order.push_back("b"); });
    loop().postDelayed(1.0, [&] { order.push_back("a"); });
    auto cancelled = loop().postDelayed(1.5, [&] { order.push_back("cancelled"); });
    loop().cancel(cancelled);
    loop().runUntilIdle();
    EXPECT_TRUE(order.empty());
    loop().fastForwardBy(1.0);
    EXPECT_EQ(order.size(), 1u);
    loop().fastForwardBy(5.0);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
}

// Posting a call again moves it as cancelling and posting would: behind the calls due at the same
// time, at its new time, under a new id that alone cancels it; a call that ran or was cancelled
// is not posted again.
TEST(RunLoop, ACallPostedAgainRunsOnceAtItsNewPlace) {
    std::vector<std::string> order;
    const auto a = loop().postDelayed(0, [&] { order.push_back("a"); });
    loop().postDelayed(0, [&] { order.push_back("b"); });
    const auto a2 = loop().postAgainDelayed(a, 0);
    ASSERT_NE(a2, 0u);
    EXPECT_NE(a2, a);
    loop().runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(loop().postAgainDelayed(a2, 0), 0u) << "it ran";

    order.clear();
    const auto late = loop().postDelayed(0, [&] { order.push_back("late"); });
    const auto moved = loop().postAgainDelayed(late, 2);
    loop().cancel(late);  // the old id no longer names it
    loop().fastForwardBy(1);
    EXPECT_TRUE(order.empty());
    loop().fastForwardBy(1);
    EXPECT_EQ(order, (std::vector<std::string>{"late"}));

    order.clear();
    const auto dropped = loop().postDelayed(1, [&] { order.push_back("dropped"); });
    const auto droppedAgain = loop().postAgainDelayed(dropped, 0);
    loop().cancel(droppedAgain);
    EXPECT_EQ(loop().postAgainDelayed(droppedAgain, 0), 0u) << "it was cancelled";
    EXPECT_EQ(loop().postAgainDelayed(moved, 0), 0u);
    loop().fastForwardBy(5);
    EXPECT_TRUE(order.empty());
}

TEST(RunLoop, FastForwardSetsTheClockToEachDueTime) {
    const double start = loop().now();
    std::vector<double> seen;
    for (double d : {0.5, 3.0, 1.25}) loop().postDelayed(d, [&] { seen.push_back(loop().now() - start); });
    loop().fastForwardBy(10);
    EXPECT_EQ(seen, (std::vector<double>{0.5, 1.25, 3.0}));
    EXPECT_DOUBLE_EQ(loop().now() - start, 10.0);
}

TEST(RunLoop, BackgroundWorkPostsItsResultToTheMainQueue) {
    std::atomic<bool> onMain{false};
    bool delivered = false;
    yv::runInBackground([&] {
        yv::RunLoop::main().post([&] {
            onMain = yv::RunLoop::main().isMainThread();
            delivered = true;
        });
    });
    EXPECT_TRUE(loop().runUntil([&] { return delivered; }, 10));
    EXPECT_TRUE(onMain);
    yv::waitForBackgroundWork();
}

TEST(RunLoop, AWakeMakesAWaitLookAgainWithoutAPostedTask) {
    // State changed on another thread with no task posted: without the wake the wait would only
    // look again at its 30-second limit.
    std::atomic<bool> changed{false};
    const auto start = std::chrono::steady_clock::now();
    std::thread other([&] {
        changed = true;
        yv::RunLoop::main().wake();
    });
    EXPECT_TRUE(loop().runUntil([&] { return changed.load(); }, 30));
    other.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

// A waiting loop sleeps until its next work and no sooner: queued tasks make it due now, else
// the earliest delayed call or timer tick; with nothing to do it has no time to wake at.
TEST(RunLoop, TheNextWakeUpIsTheNextTimerOrTask) {
    const double start = loop().now();
    EXPECT_TRUE(std::isinf(loop().nextWakeTime()));
    auto timer = NSTimer::scheduledTimerWithTimeInterval(60, true, [](NSTimer&) {});
    EXPECT_DOUBLE_EQ(loop().nextWakeTime(), start + 60);
    auto soon = loop().postDelayed(5, [] {});
    EXPECT_DOUBLE_EQ(loop().nextWakeTime(), start + 5);
    loop().post([] {});
    EXPECT_DOUBLE_EQ(loop().nextWakeTime(), start);
    loop().runUntilIdle();
    EXPECT_DOUBLE_EQ(loop().nextWakeTime(), start + 5);
    loop().cancel(soon);
    loop().fastForwardBy(61);
    EXPECT_DOUBLE_EQ(loop().nextWakeTime(), start + 120) << "the repeating timer's next tick";
    timer->invalidate();
    loop().runUntilIdle();
    EXPECT_TRUE(std::isinf(loop().nextWakeTime()));
}

// A main thread that waits elsewhere (the window, for its input) hears of work other threads
// hand the loop; its own posts need no call, it looks at the loop before it waits.
TEST(RunLoop, TheWakeUpHookHearsOtherThreadsOnly) {
    std::atomic<int> calls{0};
    loop().setWakeUpHook([&] { ++calls; });
    loop().post([] {});
    loop().postDelayed(1, [] {});
    EXPECT_EQ(calls.load(), 0);
    std::thread([] {
        yv::RunLoop::main().post([] {});
        yv::RunLoop::main().postDelayed(0.5, [] {});
        yv::RunLoop::main().wake();
    }).join();
    EXPECT_EQ(calls.load(), 3);
    loop().setWakeUpHook(nullptr);
    std::thread([] { yv::RunLoop::main().post([] {}); }).join();
    EXPECT_EQ(calls.load(), 3);
}

// The window tears down what its hook reaches as soon as it has removed the hook: removing it
// waits for a call in progress on another thread, and no call starts after.
TEST(RunLoop, RemovingTheWakeUpHookWaitsForACallInProgress) {
    std::atomic<bool> entered{false}, release{false}, finished{false}, removing{false};
    std::atomic<int> laterCalls{0};
    loop().setWakeUpHook([&] {
        if (entered.exchange(true)) {
            ++laterCalls;
            return;
        }
        while (!release.load()) std::this_thread::yield();
        finished = true;
    });
    std::thread waker([] { yv::RunLoop::main().post([] {}); });
    while (!entered.load()) std::this_thread::yield();
    bool finishedWhenRemoved = false;
    std::thread remover([&] {
        removing = true;
        yv::RunLoop::main().setWakeUpHook(nullptr);
        finishedWhenRemoved = finished.load();
    });
    // Give the removal every chance to overtake the call before it may end.
    while (!removing.load()) std::this_thread::yield();
    for (int i = 0; i < 10000; ++i) std::this_thread::yield();
    release = true;
    remover.join();
    waker.join();
    EXPECT_TRUE(finishedWhenRemoved);
    std::thread([] { yv::RunLoop::main().post([] {}); }).join();
    EXPECT_EQ(laterCalls.load(), 0);
    loop().runUntilIdle();
}

struct TimerCase {
    const char* name;
    double interval;
    bool repeats;
    double advance;  // one fastForwardBy of this length
    int expectedFires;
};
// Cases print by name in test listings and failures.
void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }

class TimerTable : public testing::TestWithParam<TimerCase> {};

TEST_P(TimerTable, FiresAsOftenAsTheClockAllows) {
    const auto& c = GetParam();
    int fires = 0;
    auto t = NSTimer::scheduledTimerWithTimeInterval(c.interval, c.repeats, [&](NSTimer&) { ++fires; });
    loop().fastForwardBy(c.advance);
    EXPECT_EQ(fires, c.expectedFires) << c.name;
    EXPECT_EQ(t->isValid(), c.repeats || c.expectedFires == 0) << c.name;
    t->invalidate();
}

INSTANTIATE_TEST_SUITE_P(Cases, TimerTable,
                         testing::Values(TimerCase{"one-shot before due", 1.0, false, 0.999, 0},
                                         TimerCase{"one-shot exactly due", 1.0, false, 1.0, 1},
                                         TimerCase{"one-shot long after", 1.0, false, 100, 1},
                                         TimerCase{"repeating ticks each interval", 60, true, 180, 3},
                                         TimerCase{"repeating just short", 60, true, 179.9, 2}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (auto& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(NSTimer, RepeatingTimerSkipsMissedTicksAndKeepsItsPhase) {
    auto clock = testenv::clock();
    const double start = clock->now();
    std::vector<double> at;
    auto t = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [&](NSTimer&) { at.push_back(clock->now() - start); });
    // The loop was busy: the clock jumps 3.5 s with nothing run in between.
    clock->advance(3.5);
    loop().runUntilIdle();
    ASSERT_EQ(at.size(), 1u);  // one tick, not a burst of three
    EXPECT_DOUBLE_EQ(at[0], 3.5);
    loop().fastForwardBy(0.5);  // next tick on the original phase: 4.0
    ASSERT_EQ(at.size(), 2u);
    EXPECT_DOUBLE_EQ(at[1], 4.0);
    t->invalidate();
}

TEST(NSTimer, InvalidatingInsideItsOwnCallbackStopsItAndFreesIt) {
    int fires = 0;
    std::weak_ptr<NSTimer> weak;
    {
        auto t = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [&](NSTimer& self) {
            ++fires;
            self.invalidate();
        });
        weak = t;
    }
    EXPECT_FALSE(weak.expired());  // the run loop keeps a scheduled timer
    loop().fastForwardBy(5);
    EXPECT_EQ(fires, 1);
    EXPECT_TRUE(weak.expired());
}

// A screen that schedules a timer and goes away before it fires leaves the timer to the run loop
// alone; when the loop drops its work the timer, its block and what the block holds must go too.
TEST(NSTimer, TimersTheLoopDropsUnfiredAreFreed) {
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> weakHeld = held;
    std::weak_ptr<NSTimer> once = NSTimer::scheduledTimerWithTimeInterval(60, false, [held](NSTimer&) {});
    std::weak_ptr<NSTimer> repeating = NSTimer::scheduledTimerWithTimeInterval(1, true, [held](NSTimer&) {});
    held.reset();
    loop().fastForwardBy(5);
    EXPECT_FALSE(once.expired());
    EXPECT_FALSE(repeating.expired());
    loop().reset();
    EXPECT_TRUE(once.expired());
    EXPECT_TRUE(repeating.expired());
    EXPECT_TRUE(weakHeld.expired());
}

// Invalidating a timer that only the run loop holds frees it inside cancel(); what its block
// held may post or cancel while it goes, which must not wait on the loop's own lock.
TEST(NSTimer, ATimerFreedByInvalidateMayTouchTheLoopAsItGoes) {
    struct PostsWhenFreed {
        ~PostsWhenFreed() {
            yv::RunLoop::main().post([] {});
        }
    };
    auto guard = std::make_shared<PostsWhenFreed>();
    NSTimer* raw = nullptr;
    std::weak_ptr<NSTimer> weak;
    {
        auto t = NSTimer::scheduledTimerWithTimeInterval(10, true, [guard](NSTimer&) {});
        raw = t.get();
        weak = t;
    }
    guard.reset();
    raw->invalidate();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(loop().pump(), 1u);
}

TEST(NSTimer, FireRunsAtOnceAndOnlyEndsOneShotTimers) {
    int a = 0, b = 0;
    auto once = NSTimer::scheduledTimerWithTimeInterval(10, false, [&](NSTimer&) { ++a; });
    auto rep = NSTimer::scheduledTimerWithTimeInterval(10, true, [&](NSTimer&) { ++b; });
    once->fire();
    rep->fire();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(once->isValid());
    EXPECT_TRUE(rep->isValid());
    loop().fastForwardBy(10);
    EXPECT_EQ(a, 1);  // no second run of the fired one-shot
    EXPECT_EQ(b, 2);  // the repeating one keeps its schedule
    rep->invalidate();
}

TEST(NSTimer, TimersAndDelayedCallsInterleaveByDueTime) {
    std::vector<std::string> order;
    auto t = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [&](NSTimer&) { order.push_back("t"); });
    loop().postDelayed(1.5, [&] { order.push_back("d"); });
    loop().fastForwardBy(2.0);
    EXPECT_EQ(order, (std::vector<std::string>{"t", "d", "t"}));
    t->invalidate();
}

TEST(NSTimer, TargetActionKeepsTheTargetUntilInvalidated) {
    struct Target : NSObject {
        int ticks = 0;
        void onTick(NSTimer&) { ++ticks; }
    };
    auto target = std::make_shared<Target>();
    std::weak_ptr<Target> weak = target;
    auto t = NSTimer::scheduledTimerWithTimeInterval(1.0, target, &Target::onTick, true);
    target.reset();
    loop().fastForwardBy(2);
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(weak.lock()->ticks, 2);
    t->invalidate();
    t.reset();
    EXPECT_TRUE(weak.expired());
}

TEST(ParsePool, RunsTasksOffTheMainThreadOnAFewThreadsAndWaitsForThem) {
    yv::WorkerQueue pool({.threads = 3});
    std::mutex mu;
    std::set<std::thread::id> threads;
    std::atomic<int> running{0}, peak{0}, done{0};
    for (int i = 0; i < 40; ++i)
        pool.post([&] {
            int now = ++running;
            for (int p = peak.load(); now > p && !peak.compare_exchange_weak(p, now);) {
            }
            {
                std::lock_guard lk(mu);
                threads.insert(std::this_thread::get_id());
            }
            std::this_thread::yield();
            --running;
            ++done;
        });
    pool.waitUntilIdle();
    EXPECT_EQ(done.load(), 40);
    EXPECT_LE(peak.load(), 3);
    EXPECT_LE(threads.size(), 3u);
    EXPECT_FALSE(threads.count(std::this_thread::get_id()));

    // The shared pool's work is part of the background work the tests wait for.
    std::atomic<bool> ran{false};
    yv::ParsePool::shared().post([&] { ran = true; });
    yv::waitForBackgroundWork();
    EXPECT_TRUE(ran.load());
}

TEST(RunInBackground, EachTaskRunsOnANamedThreadOfItsOwn) {
    yv::Locked<std::vector<std::pair<std::thread::id, std::string>>> seen;
    for (int i = 0; i < 3; ++i)
        yv::runInBackground([&] {
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            seen.withLocked([&](auto& s) { s.emplace_back(std::this_thread::get_id(), name); });
        });
    yv::waitForBackgroundWork();
    const auto all = seen.withLocked([](const auto& s) { return s; });
    ASSERT_EQ(all.size(), 3u);
    for (const auto& [id, name] : all) {
        EXPECT_NE(id, std::this_thread::get_id());
        EXPECT_EQ(name, "yv-background");
    }
    // A pool thread is named after its pool.
    std::string parseName;
    yv::ParsePool::shared().post([&] {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        parseName = name;
    });
    yv::ParsePool::shared().waitUntilIdle();
    EXPECT_EQ(parseName, "yv-parse");
}
