// The locked value: state reached only inside a call holding its lock, and waits for a
// condition on it that every change wakes.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Locked.h"

namespace {
struct Mailbox {
    std::deque<std::string> letters;
    bool closed = false;
};
}  // namespace

TEST(Locked, CallsReachTheStateAndReturnTheirResult) {
    yv::Locked<Mailbox> box;
    box.withLocked([](Mailbox& m) { m.letters.push_back("first"); });
    EXPECT_EQ(box.withLocked([](Mailbox& m) { return m.letters.size(); }), 1u);
    const auto& readOnly = box;
    EXPECT_EQ(readOnly.withLocked([](const Mailbox& m) { return m.letters.front(); }), "first");

    yv::Locked<std::vector<int>> numbers(std::in_place, 3, 7);
    EXPECT_EQ(numbers.withLocked([](const std::vector<int>& v) { return v; }), (std::vector<int>{7, 7, 7}));
}

TEST(Locked, AWaiterWakesForEachChangeUntilItsConditionHolds) {
    yv::Locked<Mailbox> box;
    // Two readers wait for what only the writer's later calls bring: the first takes letters
    // until the box closes, the second waits for the close alone.
    std::vector<std::string> taken;
    std::thread reader([&] {
        for (;;) {
            const bool more = box.withLockedWhen([](const Mailbox& m) { return m.closed || !m.letters.empty(); },
                                                 [&](Mailbox& m) {
                                                     if (m.letters.empty()) return false;
                                                     taken.push_back(m.letters.front());
                                                     m.letters.pop_front();
                                                     return true;
                                                 });
            if (!more) return;
        }
    });
    bool closedSeen = false;
    std::thread closeWatcher([&] {
        const auto& view = box;
        closedSeen =
            view.withLockedWhen([](const Mailbox& m) { return m.closed; }, [](const Mailbox& m) { return m.closed; });
    });
    for (const char* letter : {"a", "b", "c"}) box.withLocked([&](Mailbox& m) { m.letters.push_back(letter); });
    // The box closes once the reader has emptied it (a wait of its own on the writer's side).
    box.withLockedWhen([](const Mailbox& m) { return m.letters.empty(); }, [](Mailbox& m) { m.closed = true; });
    reader.join();
    closeWatcher.join();
    EXPECT_EQ(taken, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(closedSeen);
}

TEST(Locked, ABoundedWaitEndsAtItsDeadlineAndStillRunsTheCall) {
    yv::Locked<Mailbox> box;
    const auto never = [](const Mailbox& m) { return m.closed; };
    // A deadline already past and a time-out of nothing: the call runs at once, unready.
    EXPECT_EQ(box.withLockedWhen(std::chrono::steady_clock::now(), never, [](Mailbox& m) { return m.closed; }), false);
    EXPECT_EQ(box.withLockedWhen(std::chrono::milliseconds(0), never, [](Mailbox& m) { return m.letters.size(); }), 0u);
    // A time-out far below nothing is nothing (no overflow on the way; the sanitizer build checks).
    EXPECT_EQ(box.withLockedWhen(std::chrono::hours(-1000000000), never, [](Mailbox& m) { return m.closed; }), false);
    // A condition that already holds does not wait at all, however long the time-out.
    box.withLocked([](Mailbox& m) { m.closed = true; });
    EXPECT_TRUE(box.withLockedWhen(std::chrono::hours(1000000000), never, never));

    // A bounded waiter also wakes for a change long before its deadline.
    yv::Locked<Mailbox> other;
    std::thread closer([&] { other.withLocked([](Mailbox& m) { m.closed = true; }); });
    EXPECT_TRUE(other.withLockedWhen(std::chrono::seconds(60), never, never));
    closer.join();
}
