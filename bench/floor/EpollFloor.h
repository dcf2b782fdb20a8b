#pragma once
// The floor of the service benchmark: the least an HTTP server answering the same requests with
// the same bytes must do. One thread per core, each with its own epoll set and its own listening
// socket on a shared port (SO_REUSEPORT); level-triggered, nothing re-armed per request; for
// every request head ("\r\n\r\n") it sends the prepared answer, and it closes a connection when
// the client does or when the answer says "Connection: close". No parsing, no limits, no time-
// outs, no log: whatever the service does beyond this is its own cost.
//
//   benchfloor::EpollFloor floor(answerBytes, 8);
//   ... load floor.address() ...
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace benchfloor {

class EpollFloor {
public:
    EpollFloor(std::string reply, int threads) : reply_(std::move(reply)) {
        close_ = reply_.find("\r\nConnection: close\r\n") < reply_.find("\r\n\r\n");
        address_.sin_family = AF_INET;
        address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < threads; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            int on = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
            ::bind(fd, reinterpret_cast<sockaddr*>(&address_), sizeof address_);
            ::listen(fd, 1024);
            socklen_t len = sizeof address_;
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address_), &len);
            listening_.push_back(fd);
        }
        stop_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        for (int fd : listening_) threads_.emplace_back([this, fd] { serve(fd); });
    }
    ~EpollFloor() {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(stop_, &one, sizeof one);
        for (auto& t : threads_) t.join();
        for (int fd : listening_) ::close(fd);
        ::close(stop_);
    }
    EpollFloor(const EpollFloor&) = delete;
    EpollFloor& operator=(const EpollFloor&) = delete;

    const sockaddr_in& address() const { return address_; }
    int threads() const { return static_cast<int>(threads_.size()); }

private:
    struct Conn {
        bool open = false;
        bool writing = false;  // watched for room to write
        std::string in, out;
    };

    void serve(int listenFd) {
        pthread_setname_np(pthread_self(), "yv-floor");
        const int ep = ::epoll_create1(EPOLL_CLOEXEC);
        auto watch = [&](int fd, uint32_t events, int op) {
            epoll_event e{};
            e.events = events;
            e.data.fd = fd;
            ::epoll_ctl(ep, op, fd, &e);
        };
        watch(listenFd, EPOLLIN, EPOLL_CTL_ADD);
        watch(stop_, EPOLLIN, EPOLL_CTL_ADD);
        std::vector<Conn> conns;
        auto finish = [&](int fd) {
            conns[static_cast<size_t>(fd)] = Conn{};
            ::close(fd);
        };
        epoll_event events[256];
        for (;;) {
            const int n = ::epoll_wait(ep, events, 256, -1);
            for (int i = 0; i < n; ++i) {
                const int fd = events[i].data.fd;
                if (fd == stop_) {
                    for (size_t c = 0; c < conns.size(); ++c)
                        if (conns[c].open) ::close(static_cast<int>(c));
                    ::close(ep);
                    return;
                }
                if (fd == listenFd) {
                    for (int c; (c = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
                        int on = 1;
                        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                        if (static_cast<size_t>(c) >= conns.size()) conns.resize(static_cast<size_t>(c) + 1024);
                        conns[static_cast<size_t>(c)].open = true;
                        watch(c, EPOLLIN, EPOLL_CTL_ADD);
                    }
                    continue;
                }
                Conn& c = conns[static_cast<size_t>(fd)];
                char buf[16 * 1024];
                ssize_t r;
                while ((r = ::recv(fd, buf, sizeof buf, 0)) > 0) c.in.append(buf, static_cast<size_t>(r));
                const bool peerGone = r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
                size_t answers = 0, from = 0;
                for (size_t end; (end = c.in.find("\r\n\r\n", from)) != std::string::npos; from = end + 4) ++answers;
                c.in.erase(0, from);
                for (size_t k = 0; k < answers; ++k) c.out += reply_;
                while (!c.out.empty()) {
                    const ssize_t w = ::send(fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
                    if (w <= 0) break;
                    c.out.erase(0, static_cast<size_t>(w));
                }
                if (peerGone || (close_ && answers > 0 && c.out.empty())) {
                    finish(fd);
                } else if (c.writing != !c.out.empty()) {
                    c.writing = !c.out.empty();
                    watch(fd, c.writing ? uint32_t{EPOLLIN | EPOLLOUT} : uint32_t{EPOLLIN}, EPOLL_CTL_MOD);
                }
            }
        }
    }

    std::string reply_;
    bool close_ = false;
    sockaddr_in address_{};
    std::vector<int> listening_;
    int stop_ = -1;
    std::vector<std::thread> threads_;
};

}  // namespace benchfloor
