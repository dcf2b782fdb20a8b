// The transfer loop's watch of curl's sockets, driven as curl drives it, with socket pairs as
// curl's sockets: a byte written at the peer makes a socket ready to read, and the peer reads
// the end of the stream once every descriptor of the socket is closed.
#include <gtest/gtest.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/net/CurlSocketWatch.h"

namespace {

class CurlSocketWatch_ : public ::testing::Test {
protected:
    struct Pair {
        int socket = -1;  // curl's
        int peer = -1;
    };

    void SetUp() override { epoll = epoll_create1(EPOLL_CLOEXEC); }
    void TearDown() override {
        watch.reset();
        for (int fd : open) ::close(fd);
        ::close(epoll);
    }

    Pair pair(bool withAByteToRead) {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        if (withAByteToRead) {
            EXPECT_EQ(::write(fds[1], "x", 1), 1);
        }
        open.insert(fds[0]);
        open.insert(fds[1]);
        return {fds[0], fds[1]};
    }
    // curl closes its socket with a plain close (no callback, no word to the watch).
    void closeSilently(int socket) {
        ::close(socket);
        open.erase(socket);
    }
    // Another socket takes the number `socket` (as the next one opened would).
    void reuseNumber(int socket, const Pair& other) {
        ASSERT_EQ(dup2(other.socket, socket), socket);
        open.insert(socket);
    }
    // What the epoll set reports ready now: each entry's `data.fd`.
    std::set<int> readyNow() {
        epoll_event events[16];
        const int n = epoll_wait(epoll, events, 16, 0);
        std::set<int> ready;
        for (int i = 0; i < n; ++i) ready.insert(events[i].data.fd);
        return ready;
    }
    // Every descriptor of curl's socket is closed: the peer reads the end of the stream (or a
    // reset, when a byte was left unread).
    static bool goneAtPeer(const Pair& p) {
        char c;
        const ssize_t n = recv(p.peer, &c, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno == ECONNRESET);
    }

    int epoll = -1;
    std::optional<yv::CurlSocketWatch> watch;
    std::set<int> open;
};

TEST_F(CurlSocketWatch_, ASocketReportedGoneAfterCurlClosedItLeavesItsNumberAlone) {
    watch.emplace(epoll);
    const Pair first = pair(true);
    const int number = first.socket;
    watch->watch(number, EPOLLIN);
    EXPECT_EQ(readyNow(), std::set<int>{number});

    closeSilently(number);
    // The number is another file's now, one this very set watches (under a mark of its own):
    // an epoll_ctl on the number would reach it.
    const Pair other = pair(true);
    reuseNumber(number, other);
    constexpr int kOthersMark = 1000;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = kOthersMark;
    ASSERT_EQ(epoll_ctl(epoll, EPOLL_CTL_ADD, number, &ev), 0);

    watch->unwatch(number);  // curl's late word
    EXPECT_EQ(readyNow(), std::set<int>{kOthersMark});
    EXPECT_TRUE(goneAtPeer(first));  // the watch let go of curl's socket too
    EXPECT_FALSE(goneAtPeer(other));
}

TEST_F(CurlSocketWatch_, ASocketCurlKeepsButNoLongerWantsIsNotReportedUntilAskedAgain) {
    watch.emplace(epoll);
    const Pair kept = pair(true);
    watch->watch(kept.socket, EPOLLIN);
    watch->watch(kept.socket, EPOLLOUT);  // a change of events
    watch->watch(kept.socket, EPOLLIN);
    EXPECT_EQ(readyNow(), std::set<int>{kept.socket});
    watch->unwatch(kept.socket);
    EXPECT_TRUE(readyNow().empty());
    EXPECT_FALSE(goneAtPeer(kept));
    watch->watch(kept.socket, EPOLLIN);
    EXPECT_EQ(readyNow(), std::set<int>{kept.socket});
    // The close-socket callback: out of the set, then closed; curl's late word changes nothing.
    watch->unwatch(kept.socket);
    closeSilently(kept.socket);
    EXPECT_TRUE(goneAtPeer(kept));
    watch->unwatch(kept.socket);
    EXPECT_TRUE(readyNow().empty());
}

// curl closed a watched socket without a word, and a new socket of curl's took the number before
// curl said the old one was gone. The new one (ready to read, the old one was not) must be the
// one watched, whichever way the watch hears of it; the old one must not be kept open.
TEST_F(CurlSocketWatch_, ANewSocketUnderAWatchedNumberIsWatchedInTheOldOnesPlace) {
    struct Case {
        std::string name;
        std::function<void(yv::CurlSocketWatch&, int number)> learn;
    };
    const std::vector<Case> cases = {
        // Through curl's open-socket callback; curl, taking it for the old one, asks nothing.
        {"opened", [](yv::CurlSocketWatch& w, int number) { w.opened(number); }},
        // Opened otherwise (a resolver's socket pair), then asked for with the same events.
        {"asked again", [](yv::CurlSocketWatch& w, int number) { w.watch(number, EPOLLIN); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        watch.emplace(epoll);
        const Pair old = pair(false);
        const int number = old.socket;
        watch->watch(number, EPOLLIN);
        EXPECT_TRUE(readyNow().empty());

        closeSilently(number);
        const Pair fresh = pair(true);
        reuseNumber(number, fresh);
        c.learn(*watch, number);
        EXPECT_EQ(readyNow(), std::set<int>{number});
        EXPECT_TRUE(goneAtPeer(old));

        watch->unwatch(number);
        EXPECT_TRUE(readyNow().empty());
        watch.reset();
    }
}

}  // namespace
