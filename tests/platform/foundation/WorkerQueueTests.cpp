// The worker queue: threads of its own taking the oldest or the newest task first, a bounded
// number waiting, and a stop that runs nothing more but lets a running task finish.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Locked.h"
#include "platform/foundation/WorkerQueue.h"

namespace {
// What the tasks did, in order, and a gate that holds the first task until it opens.
struct Log {
    std::vector<std::string> lines;
    bool blockerStarted = false, gateOpen = false;
    int niceness = 0;
};

// Posts a task that notes its start and waits for the gate; returns once it runs.
void postBlocker(yv::WorkerQueue& queue, yv::Locked<Log>& log) {
    queue.post([&log] {
        const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        log.withLocked([&](Log& l) {
            l.blockerStarted = true;
            l.niceness = nice;
        });
        // (Bounded, so that a queue that never lets the gate open fails instead of hanging.)
        log.withLockedWhen(
            std::chrono::seconds(20), [](const Log& l) { return l.gateOpen; },
            [](Log& l) { l.lines.push_back(l.gateOpen ? "blocker" : "blocker, gate shut"); });
    });
    log.withLockedWhen([](const Log& l) { return l.blockerStarted; }, [](const Log&) {});
}

void note(yv::Locked<Log>& log, std::string line) {
    log.withLocked([&](Log& l) { l.lines.push_back(std::move(line)); });
}

std::vector<std::string> lines(const yv::Locked<Log>& log) {
    return log.withLocked([](const Log& l) { return l.lines; });
}
}  // namespace

TEST(WorkerQueue, TasksRunInTheirOrderAndTheOnesPushedOutAreDropped) {
    struct Case {
        const char* name;
        bool newestFirst;
        std::vector<std::string> ran, dropped;
    };
    // Three tasks wait behind a running one, room for two: the one that would run last goes.
    const Case cases[] = {
        {"oldest first", false, {"blocker", "a", "b"}, {"c"}},
        {"newest first", true, {"blocker", "c", "b"}, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        yv::Locked<Log> log;
        std::vector<std::string> dropped;  // on this thread, where post runs the callbacks
        yv::WorkerQueue queue({.threads = 1, .niceness = 10, .newestFirst = c.newestFirst, .mostWaiting = 2});
        postBlocker(queue, log);
        for (std::string name : {"a", "b", "c"})
            EXPECT_TRUE(queue.post([&log, name] { note(log, name); }, [&dropped, name] { dropped.push_back(name); }));
        EXPECT_EQ(dropped, c.dropped);
        log.withLocked([](Log& l) { l.gateOpen = true; });
        queue.waitUntilIdle();
        EXPECT_EQ(lines(log), c.ran);
        // The threads run at the nice value asked for (or a higher one the process has already).
        EXPECT_GE(log.withLocked([](const Log& l) { return l.niceness; }), 10);
    }
}

TEST(WorkerQueue, ItsThreadsStartAsTasksComeAndCarryItsName) {
    // One task at a time needs one thread, however many the queue may run.
    yv::Locked<std::vector<std::pair<std::thread::id, std::string>>> seen;
    yv::WorkerQueue queue({.threads = 3, .name = "yv-test-queue"});
    EXPECT_EQ(queue.threadCount(), 3u);
    for (int i = 0; i < 5; ++i) {
        queue.post([&] {
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            seen.withLocked([&](auto& s) { s.emplace_back(std::this_thread::get_id(), name); });
        });
        queue.waitUntilIdle();
    }
    const auto all = seen.withLocked([](const auto& s) { return s; });
    ASSERT_EQ(all.size(), 5u);
    for (const auto& [id, name] : all) {
        EXPECT_EQ(id, all.front().first);
        EXPECT_EQ(name, "yv-test-queue");
    }
}

TEST(WorkerQueue, ItsThreadsRunTasksSideBySide) {
    // Each task waits until the other has started: one thread alone would never get there.
    yv::Locked<int> started;
    yv::Locked<std::vector<bool>> met;
    yv::WorkerQueue queue({.threads = 2});
    for (int i = 0; i < 2; ++i)
        queue.post([&] {
            started.withLocked([](int& n) { ++n; });
            const bool both = started.withLockedWhen(
                std::chrono::seconds(20), [](const int& n) { return n == 2; }, [](const int& n) { return n == 2; });
            met.withLocked([&](std::vector<bool>& m) { m.push_back(both); });
        });
    queue.waitUntilIdle();
    EXPECT_EQ(met.withLocked([](const std::vector<bool>& m) { return m; }), (std::vector<bool>{true, true}));
}

TEST(WorkerQueue, StopDropsWhatWaitsLetsTheRunningTaskFinishAndTakesNothingMore) {
    yv::Locked<Log> log;
    yv::WorkerQueue queue({.threads = 1});
    postBlocker(queue, log);
    // Dropped as the queue stops, on the stopping thread, before it waits for the running task:
    // opening the gate there lets that task finish.
    bool waitingDropped = false;
    queue.post([&log] { note(log, "waiting"); },
               [&] {
                   waitingDropped = true;
                   log.withLocked([](Log& l) { l.gateOpen = true; });
               });
    queue.stop();
    EXPECT_TRUE(waitingDropped);
    EXPECT_EQ(lines(log), std::vector<std::string>{"blocker"}) << "the running task finished before stop returned";

    bool lateDropped = false;
    EXPECT_FALSE(queue.post([&log] { note(log, "late"); }, [&] { lateDropped = true; }));
    EXPECT_TRUE(lateDropped);
    queue.waitUntilIdle();
    queue.stop();
    EXPECT_EQ(lines(log), std::vector<std::string>{"blocker"});
}
