#include "platform/net/CurlSocketWatch.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// Why duplicates: libcurl (7.88) closes the socket of a connection attempt it gives up while it
// still connects (a transfer removed then, the losers of a race between addresses, an address
// whose time ran out) with a plain close, without the close-socket callback and without first
// telling the loop to stop watching it. It says so only afterwards, when it next compares the
// transfer's sockets, and by then the number may be another thread's (the thread checker caught
// the loop's epoll_ctl on a number the in-process server had just accepted). Holding duplicates,
// the watch hands epoll only descriptors of its own. A duplicate keeps its socket open after
// curl's close until curl reports the socket gone (the kernel drops a file from an epoll set only
// when its last descriptor closes): for a given-up attempt, the rest of that call to curl.

namespace {
bool sameCurlSocketWatchFile(int a, int b) {
    struct stat sa {};
    struct stat sb {};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
}  // namespace

yv::CurlSocketWatch::~CurlSocketWatch() {
    for (const auto& [socket, w] : watched_)
        if (w.fd != socket) ::close(w.fd);
}

void yv::CurlSocketWatch::watch(int socket, uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = socket;
    if (const auto it = watched_.find(socket); it != watched_.end()) {
        Watch& w = it->second;
        if (w.fd == socket) {
            // Watched under curl's number: a socket closed without a word left the set with it.
            if (epoll_ctl(epoll_, EPOLL_CTL_MOD, socket, &ev) == 0 ||
                (errno == ENOENT && epoll_ctl(epoll_, EPOLL_CTL_ADD, socket, &ev) == 0))
                w.events = events;
            return;
        }
        // Unless the number is a new socket's (the old one closed without a word, and opened
        // other than through curl's open-socket callback), only the events change.
        if (sameCurlSocketWatchFile(w.fd, socket)) {
            if (w.events != events && epoll_ctl(epoll_, EPOLL_CTL_MOD, w.fd, &ev) == 0) w.events = events;
            return;
        }
        unwatch(socket);
    }
    int fd = fcntl(socket, F_DUPFD_CLOEXEC, 0);
    // None only for a process out of descriptors: the socket is then watched under curl's
    // number, as before duplicates.
    if (fd < 0) fd = socket;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) {
        if (fd != socket) ::close(fd);
        return;
    }
    watched_.emplace(socket, Watch{fd, events});
}

void yv::CurlSocketWatch::unwatch(int socket) {
    const auto it = watched_.find(socket);
    if (it == watched_.end()) return;
    const int fd = it->second.fd;
    watched_.erase(it);
    // Deleted before it is closed: a closed duplicate's entry stays in the set for as long as
    // curl's descriptor keeps the socket open.
    epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    if (fd != socket) ::close(fd);
}

void yv::CurlSocketWatch::opened(int socket) {
    // A number still watched comes back only when curl closed that socket without a word and has
    // not compared the transfer's sockets since. curl then takes the new socket for the old one
    // and, its events being the same, does not ask again: the new one is watched in its place.
    const auto it = watched_.find(socket);
    if (it == watched_.end()) return;
    const uint32_t events = it->second.events;
    unwatch(socket);
    watch(socket, events);
}
