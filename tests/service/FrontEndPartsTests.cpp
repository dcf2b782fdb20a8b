// The parts the service's front end is made of, alone: the timer wheel that holds every
// connection's deadline (driven by hand, no clock) and the log writer that gathers the lines of
// every thread into one write (and keeps a log file of its own within bounds).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Files.h"
#include "service/src/LogWriter.h"
#include "service/src/TimerWheel.h"
#include "tests/support/TestEnvironment.h"

using namespace std::chrono_literals;
using demo::TimerWheel;

namespace {

using WheelClock = TimerWheel::Clock;

struct Timed : TimerWheel::Entry {
    int id = 0;
    std::optional<WheelClock::time_point> firedAt;
    int fired = 0;
};

// A wheel of 10 ms ticks and 64 slots (0.64 s a round), and a hand that moves its time.
class ServiceTimerWheel : public ::testing::Test {
protected:
    const WheelClock::time_point start = WheelClock::time_point() + 1h;
    WheelClock::time_point now = start;
    TimerWheel wheel{10ms, 64, start};

    void at(Timed& t, WheelClock::duration after) {
        t.deadline = now + after;
        wheel.schedule(t);
    }
    // Moves the time on in steps of `step`, handing back what falls due.
    void runFor(WheelClock::duration span, WheelClock::duration step = 1ms) {
        const auto end = now + span;
        while (now < end) {
            now += step;
            wheel.expire(now, [&](TimerWheel::Entry& e) {
                auto& t = static_cast<Timed&>(e);
                t.firedAt = now;
                ++t.fired;
            });
        }
    }
};

TEST_F(ServiceTimerWheel, DeadlinesFallDueWithinATickOfThemWhateverTheirOrder) {
    // Within a round, at its end, over several rounds, and already past.
    const std::vector<WheelClock::duration> afters = {5ms,   0ms, 10ms,   11ms,   639ms, 640ms,
                                                      641ms, 2s,  1999ms, 3333ms, -50ms, 20ms};
    std::vector<Timed> timers(afters.size());
    for (size_t i = 0; i < afters.size(); ++i) at(timers[i], afters[i]);
    EXPECT_EQ(wheel.size(), afters.size());
    runFor(4s);
    for (size_t i = 0; i < afters.size(); ++i) {
        SCOPED_TRACE(std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(afters[i]).count()) + " ms");
        ASSERT_TRUE(timers[i].firedAt);
        EXPECT_EQ(timers[i].fired, 1);
        EXPECT_GE(*timers[i].firedAt, std::max(timers[i].deadline, start + 1ms));
        EXPECT_LE(*timers[i].firedAt, std::max(timers[i].deadline, start) + 11ms);
    }
    EXPECT_EQ(wheel.size(), 0u);
    EXPECT_FALSE(wheel.nextDue());
}

TEST_F(ServiceTimerWheel, MovedDeadlinesFallDueAtTheirNewTimeAndCancelledOnesNever) {
    Timed later, sooner, cancelled, again;
    at(later, 100ms);
    at(sooner, 2s);
    at(cancelled, 50ms);
    at(again, 30ms);
    runFor(20ms);
    at(later, 1500ms);  // stays where it was filed, and is filed again from there
    at(sooner, 200ms);
    wheel.cancel(cancelled);
    wheel.cancel(cancelled);  // twice is nothing
    EXPECT_FALSE(TimerWheel::scheduled(cancelled));
    runFor(50ms);
    ASSERT_TRUE(again.firedAt);
    at(again, 300ms);  // due again after it fell due
    runFor(3s);
    ASSERT_TRUE(later.firedAt && sooner.firedAt && again.firedAt);
    EXPECT_GE(*later.firedAt, later.deadline);
    EXPECT_LE(*later.firedAt, later.deadline + 11ms);
    EXPECT_GE(*sooner.firedAt, sooner.deadline);
    EXPECT_LE(*sooner.firedAt, sooner.deadline + 11ms);
    EXPECT_EQ(again.fired, 2);
    EXPECT_LE(*again.firedAt, again.deadline + 11ms);
    EXPECT_EQ(later.fired, 1);
    EXPECT_FALSE(cancelled.firedAt);
}

TEST_F(ServiceTimerWheel, ALongSleepHandsBackWhatFellDueOnceAndKeepsTheRest) {
    std::mt19937 random(7);
    std::vector<Timed> timers(500);
    for (auto& t : timers) at(t, std::chrono::milliseconds(random() % 20000));
    Timed late;
    at(late, 60s);
    runFor(30s, 30s);  // one wake after 30 s: every slot is visited once
    for (auto& t : timers) EXPECT_EQ(t.fired, 1);
    EXPECT_EQ(late.fired, 0);
    EXPECT_EQ(wheel.size(), 1u);
    runFor(31s, 500ms);
    EXPECT_EQ(late.fired, 1);
}

TEST_F(ServiceTimerWheel, TheCalleeMayChangeTheWheel) {
    // One that falls due takes out another due with it, files a third sooner, and files
    // itself again; an entry may also be destroyed by its callee.
    Timed first, second, third;
    auto gone = std::make_unique<Timed>();
    at(first, 100ms);
    at(second, 150ms);
    at(third, 5s);
    at(*gone, 100ms);
    std::vector<int> order;
    first.id = 1;
    second.id = 2;
    gone->id = 3;
    third.id = 4;
    const auto end = now + 2s;
    while (now < end) {
        now += 1ms;
        wheel.expire(now, [&](TimerWheel::Entry& e) {
            auto& t = static_cast<Timed&>(e);
            order.push_back(t.id);
            if (t.id == 1 && t.fired++ == 0) {
                wheel.cancel(second);
                third.deadline = now + 50ms;
                wheel.schedule(third);
                t.deadline = now + 200ms;
                wheel.schedule(t);
            } else if (t.id == 3) {
                gone.reset();
            }
        });
    }
    std::sort(order.begin(), order.begin() + 2);  // the order within one slot is the wheel's
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4, 1}));
    EXPECT_FALSE(gone);
    EXPECT_EQ(wheel.size(), 0u);
}

TEST_F(ServiceTimerWheel, TheNextDueSlotIsWhereTheWaitEnds) {
    EXPECT_FALSE(wheel.nextDue());
    Timed soon, far;
    at(far, 5s);
    at(soon, 35ms);
    auto due = wheel.nextDue();
    ASSERT_TRUE(due);
    EXPECT_GE(*due, soon.deadline);
    EXPECT_LE(*due, soon.deadline + 10ms);
    runFor(50ms);
    due = wheel.nextDue();
    ASSERT_TRUE(due);
    // The far one is in a later round; waking where its slot comes round first is allowed,
    // never after its deadline.
    EXPECT_LE(*due, far.deadline + 10ms);
    EXPECT_GT(*due, now);
}

// ---- the log writer ------------------------------------------------------------------------

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ServiceLogWriter, EveryLineOfEveryThreadIsWrittenWholeInItsThreadsOrder) {
    const std::string path = testenv::sandbox() + "/service.log";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    constexpr int kThreads = 6, kLines = 3000;
    {
        demo::LogWriter log(fd);
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t)
            writers.emplace_back([&log, t] {
                for (int i = 0; i < kLines; ++i)
                    log.write("thread " + std::to_string(t) + " line " + std::to_string(i) + std::string(i % 97, '.'));
            });
        for (auto& w : writers) w.join();  // their threads are gone: their lines are not
        log.write("last");
        log.flush();
        const auto lines = linesOf(yv::Files::read(path, 64 << 20).value_or(""));
        ASSERT_EQ(lines.size(), size_t(kThreads * kLines + 1));
        std::map<int, int> next;
        for (const auto& line : lines) {
            if (line == "last") continue;
            int t = -1, i = -1;
            ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &i), 2) << line;
            EXPECT_EQ(i, next[t]++) << line;
            EXPECT_EQ(std::count(line.begin(), line.end(), '.'), i % 97) << line;
        }
        // Lines after a flush, and those the destructor finds, are written too.
        log.write("after the flush");
    }
    const auto lines = linesOf(yv::Files::read(path, 64 << 20).value_or(""));
    EXPECT_EQ(lines.back(), "after the flush");
    ::close(fd);
}

TEST(ServiceLogWriter, ALineIsWrittenWithoutBeingAskedWhetherTheWriterSleptOrNot) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    demo::LogWriter log(ends[1], 5ms);
    // Read what comes within a bounded wait for the pipe, never a sleep.
    auto next = [&]() -> std::string {
        std::string got;
        while (got.empty() || got.back() != '\n') {
            pollfd p{ends[0], POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0) return got + "<nothing within 5 s>";
            char buf[256];
            const ssize_t n = ::read(ends[0], buf, sizeof buf);
            if (n <= 0) return got + "<closed>";
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    };
    for (int i = 0; i < 50; ++i) {
        const std::string line = "line " + std::to_string(i);
        std::thread([&] { log.write(line); }).join();
        ASSERT_EQ(next(), line + "\n");
    }
    ::close(ends[0]);
    log.flush();
    ::close(ends[1]);
}

// A log file of its own is turned over as it fills: the file and the one before (".1") hold the
// newest lines, whole and in order, and never more than the size each; a restarted service goes
// on with the file it finds. Only a line longer than a whole file is cut.
TEST(ServiceLogWriter, ALogFileOfItsOwnIsTurnedOverAsItFills) {
    const std::string path = testenv::sandbox() + "/service.log";
    constexpr size_t kBytes = 1000;
    auto line = [](int i) { return "request " + std::to_string(i) + std::string(static_cast<size_t>(i % 40), '.'); };
    for (int run = 0; run < 2; ++run) {  // the second run finds the first one's file
        demo::LogWriter log(path, kBytes);
        ASSERT_TRUE(log.opened());
        for (int i = run * 500; i < run * 500 + 500; ++i) log.write(line(i));
    }
    const std::string newest = yv::Files::read(path).value_or(""), before = yv::Files::read(path + ".1").value_or("");
    EXPECT_LE(newest.size(), kBytes);
    EXPECT_GT(before.size(), kBytes - 60) << "filled up to the last line that fit";
    EXPECT_LE(before.size(), kBytes);
    const auto lines = linesOf(before + newest);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), line(999));
    for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k], line(static_cast<int>(1000 - lines.size() + k)));

    {
        demo::LogWriter log(path, kBytes);
        log.write(std::string(2500, 'x'));
        log.write("after");
    }
    EXPECT_EQ(yv::Files::read(path), "xxxxx" + std::string(495, 'x') + "\nafter\n");
    EXPECT_EQ(yv::Files::read(path + ".1"), std::string(kBytes, 'x'));
    EXPECT_FALSE(demo::LogWriter(testenv::sandbox() + "/no/such/folder/service.log", kBytes).opened());
}

// A file that cannot be turned over (here its ".1" is a folder) is begun anew in place, also when
// the line that did not fit is shorter than a whole file: the writer never waits on it.
TEST(ServiceLogWriter, AFileThatCannotBeTurnedOverIsBegunAnew) {
    const std::string path = testenv::sandbox() + "/held.log";
    ASSERT_TRUE(std::filesystem::create_directories(path + ".1/kept"));
    constexpr size_t kBytes = 100;
    {
        demo::LogWriter log(path, kBytes);
        log.write(std::string(69, 'a'));  // 70 bytes with its line end
        log.write(std::string(49, 'b'));  // 50: past the 30 left, and no line end among them
    }
    EXPECT_EQ(yv::Files::read(path), std::string(49, 'b') + "\n");
    EXPECT_TRUE(std::filesystem::is_directory(path + ".1/kept"));
}

}  // namespace
