#pragma once
// The sockets libcurl asks the transfer loop to watch, in the loop's epoll set, kept by curl's
// number for curl's socket callbacks. The set never holds curl's numbers themselves but the
// watch's own duplicate of each socket: curl closes some sockets without a word and reports them
// gone only afterwards, when the number may already be another thread's file. Every call comes
// from the thread driving curl, inside a call to curl. Internal to platform/net.
#include <cstdint>
#include <unordered_map>

namespace yv {

class CurlSocketWatch {
public:
    explicit CurlSocketWatch(int epollFd) : epoll_(epollFd) {}
    ~CurlSocketWatch();
    CurlSocketWatch(const CurlSocketWatch&) = delete;
    CurlSocketWatch& operator=(const CurlSocketWatch&) = delete;

    // curl asks to watch `socket` for `events` (EPOLLIN, EPOLLOUT), first or again; its events
    // carry the number as `data.fd`. The number is curl's at this moment.
    void watch(int socket, uint32_t events);
    // curl no longer wants `socket` watched, or is about to close it; also for a number curl has
    // closed already, or one that is no longer watched.
    void unwatch(int socket);
    // curl has just opened a socket under this number.
    void opened(int socket);

private:
    int epoll_;
    struct Watch {
        int fd;           // in the epoll set: the duplicate, or curl's number when none could be had
        uint32_t events;  // as asked
    };
    std::unordered_map<int, Watch> watched_;
};

}  // namespace yv
