/*
 * Posts notifications through the one default center and records which blocks run, in what order
 * and on which thread. The tests share that center, so a registration can outlast the test that
 * made it. The blocks capture test locals by reference, and it is the death of the observers,
 * owned by the tests alone, that must keep later posts from reaching them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"

namespace {
// Adds nothing to NSObject, as only the identity and lifetime of an observer or sender matter
// here.
struct Observer : NSObject {};
NSNotificationCenter& center() { return NSNotificationCenter::defaultCenter(); }
}  // namespace

TEST(NotificationCenter, DeliversInRegistrationOrderWithNameAndObjectFilters) {
    auto a = std::make_shared<Observer>(), b = std::make_shared<Observer>(), c = std::make_shared<Observer>();
    auto sender = std::make_shared<Observer>(), other = std::make_shared<Observer>();
    std::vector<std::string> got;
    center().addObserver(b, "login", [&](const NSNotification& n) {
        got.push_back("b:" + (n.userInfo->is_object() ? n.userInfo->value("k", "") : std::string()));
    });
    // The last argument limits this registration to posts from that sender, so the first post,
    // from the other one, passes it by; an empty name, as for c below, takes every name.
    center().addObserver(
        a, "login", [&](const NSNotification&) { got.push_back("a"); }, sender);
    center().addObserver(c, "", [&](const NSNotification& n) { got.push_back("c:" + n.name); });
    center().postNotificationName("login", other, {{"k", "v"}});
    center().postNotificationName("login", sender);
    center().postNotificationName("logout");
    // The second post carries no user info, so b's block adds an empty string after its prefix
    // instead of reading a key.
    EXPECT_EQ(got, (std::vector<std::string>{"b:v", "c:login", "b:", "a", "c:login", "c:logout"}));
}

TEST(NotificationCenter, RemovalDuringPostSkipsTheRemovedAndDeliversTheRest) {
    auto a = std::make_shared<Observer>(), b = std::make_shared<Observer>(), c = std::make_shared<Observer>();
    std::vector<std::string> got;
    center().addObserver(a, "n", [&](const NSNotification&) {
        got.push_back("a");
        center().removeObserver(b.get());
        center().removeObserver(a.get());  // removing itself while being called is fine
    });
    // Registered after the block that removes it, so the first post is already under way when b
    // goes and must still leave it out.
    center().addObserver(b, "n", [&](const NSNotification&) { got.push_back("b"); });
    center().addObserver(c, "n", [&](const NSNotification&) { got.push_back("c"); });
    center().postNotificationName("n");
    center().postNotificationName("n");
    EXPECT_EQ(got, (std::vector<std::string>{"a", "c", "c"}));
}

TEST(NotificationCenter, DeadObserversHearNothingAndDropOut) {
    auto a = std::make_shared<Observer>();
    auto b = std::make_shared<Observer>();
    int aCalls = 0, bCalls = 0;
    center().addObserver(a, "n", [&](const NSNotification&) {
        ++aCalls;
        b.reset();  // b dies during this very post
    });
    center().addObserver(b, "n", [&](const NSNotification&) { ++bCalls; });
    center().postNotificationName("n");
    EXPECT_EQ(aCalls, 1);
    EXPECT_EQ(bCalls, 0);
    a.reset();
    center().postNotificationName("n");
    EXPECT_EQ(aCalls, 1);
    // The count covers the whole shared center, so zero also means that no earlier registration is
    // left in it.
    EXPECT_EQ(center().observerCount(), 0u);
}

TEST(NotificationCenter, RemoveByNameKeepsOtherNames) {
    auto a = std::make_shared<Observer>();
    std::vector<std::string> got;
    center().addObserver(a, "x", [&](const NSNotification& n) { got.push_back(n.name); });
    center().addObserver(a, "y", [&](const NSNotification& n) { got.push_back(n.name); });
    center().removeObserver(a.get(), "x");
    center().postNotificationName("x");
    center().postNotificationName("y");
    EXPECT_EQ(got, (std::vector<std::string>{"y"}));
}

TEST(NotificationCenter, PostingFromAnotherThreadDeliversOnThatThread) {
    auto a = std::make_shared<Observer>();
    std::thread::id deliveredOn;
    center().addObserver(a, "bg", [&](const NSNotification&) { deliveredOn = std::this_thread::get_id(); });
    std::thread::id poster;
    std::thread t([&] {
        poster = std::this_thread::get_id();
        center().postNotificationName("bg");
    });
    // Joining before the comparison makes both ids, written on the other thread, readable here
    // without a lock.
    t.join();
    EXPECT_EQ(deliveredOn, poster);
}
