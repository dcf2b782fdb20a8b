#include "service/src/HttpServer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "service/src/Xml.h"

namespace demo {

using Clock = std::chrono::steady_clock;

struct HttpServer::Connection {
    int fd = -1;
    bool registered = false;  // in the accepting thread's epoll set (one-shot: disarmed by each event)
    bool armed = false;       // registered and waiting for its next event
    std::string remoteIp, localIp;
    int remotePort = 0, localPort = 0;

    std::string in;           // bytes received and not yet handed on; a request starts at 0
    std::size_t scanned = 0;  // the head has been searched for its end up to here
    bool started = false;     // a byte of the next request came
    bool peerClosed = false;  // the client will send nothing more
    bool draining = false;    // refused: what still comes is read and dropped until closed
    std::size_t drained = 0;

    // The request whose head is whole: head and declared body, and the body alone. A body of
    // unknown length (a transfer coding) is read by the worker.
    std::size_t requestSize = 0;
    std::size_t body = 0;
    bool chunked = false;
    std::size_t served = 0;

    // A quick answer the socket did not take at once, and whether the connection ends after it.
    std::string out;
    std::size_t outSent = 0;
    bool closeAfterOut = false;

    Clock::time_point deadline;
};

namespace {

// Answers that flush and requests that read the rest of a body meet in the middle; a
// response's status line, headers and body leave in one send when they fit.
constexpr std::size_t kCoalesce = 64 * 1024;
// A refused connection is read and dropped for at most this long and this much, so that the
// client sees the answer instead of a reset.
constexpr auto kLinger = std::chrono::milliseconds(2000);
constexpr std::size_t kMaxDrain = 1024 * 1024;
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

bool isLoopback(const sockaddr* a) {
    if (a->sa_family == AF_INET) return (ntohl(reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr) >> 24) == 127;
    if (a->sa_family == AF_INET6) {
        const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr;
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    }
    return false;
}

void addressOf(const sockaddr_storage& a, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = "";
    if (a.ss_family == AF_INET) {
        auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (a.ss_family == AF_INET6) {
        auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

const char* reasonOf(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 408:
            return "Request Timeout";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 431:
            return "Request Header Fields Too Large";
        default:
            return "Service Unavailable";
    }
}

// The result record of a refused request's answer, as every answer of the service has one:
// its status (the service's own for sizes and malformed requests, the HTTP one otherwise) and
// a message the application can show.
std::pair<int, const char*> refusalResult(int status) {
    switch (status) {
        case 400:
            return {7, "请求格式错误"};
        case 408:
            return {408, "请求超时，请稍后再试"};
        case 413:
            return {5, "请求太大了"};
        case 414:
            return {5, "请求地址太长了"};
        case 431:
            return {5, "请求头太大了"};
        default:
            return {status, "服务器繁忙，请稍后再试"};
    }
}

bool equalsLower(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
           });
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// What the front end learns from a request's line and headers.
struct Head {
    enum Outcome { kMore, kWhole, kRefused } outcome = kMore;
    int status = 0;
    std::string why;
    std::size_t end = 0;  // the request line and headers with the blank line
    std::size_t contentLength = 0;
    bool chunked = false;
    std::size_t expectBegin = 0, expectEnd = 0;  // an "Expect: 100-continue" line, when given

    static Head refused(int status, std::string why) {
        Head h;
        h.outcome = kRefused;
        h.status = status;
        h.why = std::move(why);
        return h;
    }
};

Head readHead(const std::string& in, std::size_t& scanned, const HttpLimits& limits) {
    const std::size_t lineEnd = in.find("\r\n");
    if (lineEnd == std::string::npos ? in.size() > limits.maxRequestLine : lineEnd > limits.maxRequestLine)
        return Head::refused(414, "request line over " + std::to_string(limits.maxRequestLine) + " bytes");
    if (lineEnd == std::string::npos) return {};
    // Bytes arrive in pieces; each piece is searched once, with the three before it.
    const std::size_t end = in.find("\r\n\r\n", std::max(lineEnd, scanned >= 3 ? scanned - 3 : 0));
    if (end == std::string::npos) {
        scanned = in.size();
        if (in.size() > limits.maxHead)
            return Head::refused(431, "headers over " + std::to_string(limits.maxHead) + " bytes");
        return {};
    }
    Head h;
    h.end = end + 4;
    if (h.end > limits.maxHead) return Head::refused(431, "headers over " + std::to_string(limits.maxHead) + " bytes");
    bool hasLength = false;
    std::size_t lines = 0;
    const std::size_t maxLine = std::min<std::size_t>(limits.maxHeaderLine, CPPHTTPLIB_HEADER_MAX_LENGTH);
    for (std::size_t p = lineEnd + 2; p < h.end - 2;) {
        const std::size_t e = in.find("\r\n", p);
        if (++lines > limits.maxHeaders)
            return Head::refused(431, "more than " + std::to_string(limits.maxHeaders) + " header lines");
        if (e + 2 - p > maxLine) return Head::refused(431, "a header line over " + std::to_string(maxLine) + " bytes");
        std::string_view line(in.data() + p, e - p);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            std::string_view name = line.substr(0, colon), value = trimmed(line.substr(colon + 1));
            if (equalsLower(name, "content-length")) {
                std::size_t n = 0;
                if (value.empty() || value.size() > 18 ||
                    !std::all_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
                    return Head::refused(400, "unreadable Content-Length");
                for (char ch : value) n = n * 10 + static_cast<std::size_t>(ch - '0');
                if (hasLength && n != h.contentLength) return Head::refused(400, "two different Content-Length");
                hasLength = true;
                h.contentLength = n;
            } else if (equalsLower(name, "transfer-encoding")) {
                h.chunked = true;
            } else if (equalsLower(name, "expect") && equalsLower(value, "100-continue")) {
                h.expectBegin = p;
                h.expectEnd = e + 2;
            }
        }
        p = e + 2;
    }
    // Both would let a client and a proxy disagree on where the next request starts.
    if (hasLength && h.chunked) return Head::refused(400, "both Content-Length and Transfer-Encoding");
    if (h.contentLength > limits.maxBody)
        return Head::refused(
            413, "body of " + std::to_string(h.contentLength) + " bytes over " + std::to_string(limits.maxBody));
    h.outcome = Head::kWhole;
    return h;
}

// One request's conversation with its client, as cpp-httplib reads and writes it: first what
// the accepting thread read ahead, then the socket, within the time-outs; writes are gathered
// and sent together.
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(HttpServer::Connection& c, const HttpLimits& limits)
        : c_(c), limits_(limits), deadline_(Clock::now() + limits.requestTimeout) {}

    bool is_readable() const override { return pos_ < c_.in.size() || waitFor(POLLIN); }
    bool is_writable() const override { return !broken_ && waitFor(POLLOUT); }

    ssize_t read(char* ptr, size_t size) override {
        if (pos_ < c_.in.size()) {
            const std::size_t n = std::min(size, c_.in.size() - pos_);
            std::memcpy(ptr, c_.in.data() + pos_, n);
            pos_ += n;
            return static_cast<ssize_t>(n);
        }
        // A client that waits for "100 Continue" must have it before anything more is read.
        if (!flush()) return -1;
        for (;;) {
            ssize_t n = ::recv(c_.fd, ptr, size, 0);
            if (n >= 0) return n;
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(POLLIN)) continue;
            broken_ = true;
            return -1;
        }
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (broken_) return -1;
        if (out_.size() + size > kCoalesce) {
            if (!flush()) return -1;
            if (size > kCoalesce) return sendAll(ptr, size) ? static_cast<ssize_t>(size) : -1;
        }
        out_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.remoteIp;
        port = c_.remotePort;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.localIp;
        port = c_.localPort;
    }
    socket_t socket() const override { return c_.fd; }

    bool flush() {
        if (out_.empty()) return !broken_;
        bool ok = sendAll(out_.data(), out_.size());
        out_.clear();
        return ok;
    }
    std::size_t consumed() const { return pos_; }
    bool broken() const { return broken_; }

private:
    bool waitFor(short events) const {
        const auto left = deadline_ - Clock::now();
        if (left <= Clock::duration::zero()) return false;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
            std::min<Clock::duration>(left, std::chrono::duration_cast<Clock::duration>(limits_.ioTimeout)));
        pollfd p{c_.fd, events, 0};
        int r;
        do {
            r = ::poll(&p, 1, static_cast<int>(wait.count()));
        } while (r < 0 && errno == EINTR);
        return r > 0 && !(p.revents & POLLNVAL);
    }

    bool sendAll(const char* p, std::size_t n) {
        while (n > 0) {
            ssize_t w = ::send(c_.fd, p, n, MSG_NOSIGNAL);
            if (w > 0) {
                p += w;
                n -= static_cast<std::size_t>(w);
            } else if (w < 0 && errno == EINTR) {
                continue;
            } else if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(POLLOUT)) {
                continue;
            } else {
                broken_ = true;
                return false;
            }
        }
        return true;
    }

    HttpServer::Connection& c_;
    const HttpLimits& limits_;
    const Clock::time_point deadline_;
    std::size_t pos_ = 0;
    std::string out_;
    bool broken_ = false;
};

}  // namespace

HttpServer::HttpServer(HttpLimits limits, std::function<void(const std::string&)> log)
    : limits_(limits), log_(std::move(log)) {}

HttpServer::~HttpServer() { stopServing(); }

int HttpServer::startServing(const std::string& host, int port) {
    if (listenFd_ >= 0 || host.empty() || port < 0 || port > 65535) return -1;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    // A name is judged by what it resolves to: every address must be a loopback address.
    std::vector<const addrinfo*> addresses;
    bool loopbackOnly = true;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        loopbackOnly = loopbackOnly && isLoopback(a->ai_addr);
        addresses.push_back(a);
    }
    // IPv4 first: the service's addresses are written as 127.0.0.1.
    std::stable_sort(addresses.begin(), addresses.end(), [](const addrinfo* a, const addrinfo* b) {
        return a->ai_family == AF_INET && b->ai_family != AF_INET;
    });
    int fd = -1;
    for (const addrinfo* a : addresses) {
        if (!loopbackOnly) break;
        fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (a->ai_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        // A connection is handed over once its first bytes are in (or the head time-out has
        // passed): it is accepted with its request ready to read, saving a round through epoll,
        // which keeps the latency of new connections even under load.
        int defer = static_cast<int>(
            std::max<long long>(1, std::chrono::ceil<std::chrono::seconds>(limits_.headTimeout).count()));
        ::setsockopt(fd, IPPROTO_TCP, TCP_DEFER_ACCEPT, &defer, sizeof defer);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, limits_.backlog) == 0) break;
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(found);
    if (fd < 0) return -1;
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
    addressOf(bound, address_, port_);

    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epollFd_ < 0 || wakeFd_ < 0) {
        ::close(fd);
        if (epollFd_ >= 0) ::close(epollFd_);
        if (wakeFd_ >= 0) ::close(wakeFd_);
        epollFd_ = wakeFd_ = -1;
        return -1;
    }
    listenFd_ = fd;
    for (int watched : {listenFd_, wakeFd_}) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = watched;
        ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, watched, &e);
    }
    // The library writes these into its Keep-Alive header and applies the body limit again to
    // bodies of unknown length.
    keep_alive_max_count_ = limits_.maxRequestsPerConnection;
    keep_alive_timeout_sec_ = std::max<time_t>(1, std::chrono::ceil<std::chrono::seconds>(limits_.idleTimeout).count());
    payload_max_length_ = limits_.maxBody;

    int workers = limits_.workers;
    if (workers <= 0) workers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 4, 16);
    workers_ = std::make_unique<httplib::ThreadPool>(static_cast<std::size_t>(workers));
    {
        std::lock_guard<std::mutex> lock(mu_);
        stopping_ = false;
    }
    acceptor_ = std::thread([this] { acceptLoop(); });
    return port_;
}

void HttpServer::stopServing() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (!acceptor_.joinable()) return;
        stopping_ = true;
        // Workers reading or writing give up at once.
        for (int fd : busy_) ::shutdown(fd, SHUT_RDWR);
    }
    wake();
    acceptor_.join();
    workers_->shutdown();
    workers_.reset();
    for (auto& c : back_) ::close(c->fd);
    back_.clear();
    busy_.clear();
    ::close(listenFd_);
    ::close(epollFd_);
    ::close(wakeFd_);
    listenFd_ = epollFd_ = wakeFd_ = -1;
    buffered_ = releasedBody_ = 0;
    address_.clear();
}

void HttpServer::wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

bool HttpServer::takeBack() {
    std::vector<std::unique_ptr<Connection>> back;
    bool stopping;
    {
        std::lock_guard<std::mutex> lock(mu_);
        back.swap(back_);
        buffered_ -= std::min(buffered_, releasedBody_);
        releasedBody_ = 0;
        stopping = stopping_;
    }
    if (stopping) {
        for (auto& c : back) closeSocket(*c);
        return false;
    }
    for (auto& c : back) {
        // A kept-alive connection: its next request may already be here (pipelined); else it
        // waits from the time its answer was sent (the deadline its worker set).
        c->started = !c->in.empty();
        if (c->started) c->deadline = Clock::now() + limits_.headTimeout;
        examine(std::move(c));
    }
    return true;
}

void HttpServer::acceptLoop() {
    epoll_event events[64];
    Clock::time_point acceptPaused{};
    for (;;) {
        int timeout = -1;
        if (!deadlines_.empty()) {
            auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadlines_.begin()->first - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(ms, 0, 60000));
        }
        if (acceptPaused != Clock::time_point{}) timeout = timeout < 0 ? 100 : std::min(timeout, 100);
        // Kept-alive connections come back from the workers without waking this thread (see
        // finishBusy), so it looks for them at least once per idle time-out.
        const auto idleMs = std::max<long long>(1, limits_.idleTimeout.count());
        timeout = timeout < 0 ? static_cast<int>(idleMs) : static_cast<int>(std::min<long long>(timeout, idleMs));
        int n = ::epoll_wait(epollFd_, events, 64, timeout);
        if (n < 0 && errno != EINTR) break;
        // Connections handed back first: a worker re-arms a connection before this thread has
        // seen it, and its next request may be among these events.
        if (!takeBack()) break;
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == listenFd_) {
                acceptAll();
                // Out of file descriptors: the listening socket stays readable, so it is left
                // out of the set for a moment instead of spinning.
                if (errno == EMFILE || errno == ENFILE) {
                    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, listenFd_, nullptr);
                    acceptPaused = Clock::now() + kAcceptPause;
                }
            } else if (fd == wakeFd_) {
                uint64_t count;
                [[maybe_unused]] ssize_t r = ::read(wakeFd_, &count, sizeof count);
            } else if (auto it = waiting_.find(fd); it != waiting_.end()) {
                std::unique_ptr<Connection> c = std::move(it->second);
                waiting_.erase(it);
                c->armed = false;
                for (auto d = deadlines_.lower_bound(c->deadline); d != deadlines_.end() && d->first == c->deadline;
                     ++d)
                    if (d->second == fd) {
                        deadlines_.erase(d);
                        break;
                    }
                if (!c->out.empty()) {
                    sendQuick(std::move(c));
                    continue;
                }
                readFrom(*c);
                examine(std::move(c));
            }
        }
        if (acceptPaused != Clock::time_point{} && Clock::now() >= acceptPaused) {
            epoll_event e{};
            e.events = EPOLLIN;
            e.data.fd = listenFd_;
            ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &e);
            acceptPaused = {};
        }
        if (!takeBack()) break;
        const auto now = Clock::now();
        while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
            const int fd = deadlines_.begin()->second;
            deadlines_.erase(deadlines_.begin());
            auto it = waiting_.find(fd);
            if (it == waiting_.end()) continue;
            std::unique_ptr<Connection> c = std::move(it->second);
            waiting_.erase(it);
            if (c->started && !c->draining && c->out.empty())
                refuse(std::move(c), 408, "request not whole in time");
            else
                closeSocket(*c);
        }
    }
    for (auto& [fd, c] : waiting_) closeSocket(*c);
    waiting_.clear();
    deadlines_.clear();
}

void HttpServer::acceptAll() {
    for (;;) {
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // EAGAIN, or out of descriptors (errno tells the caller)
        }
        std::size_t busy;
        {
            std::lock_guard<std::mutex> lock(mu_);
            busy = busy_.size();
        }
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        addressOf(peer, c->remoteIp, c->remotePort);
        c->localIp = address_;
        c->localPort = port_;
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        c->deadline = Clock::now() + limits_.headTimeout;
        if (waiting_.size() + busy >= limits_.maxConnections) {
            refuse(std::move(c), 503, "more than " + std::to_string(limits_.maxConnections) + " connections");
            continue;
        }
        // A new client usually sends its request at once: when it is already here, the
        // connection goes to a worker without a round through epoll.
        readFrom(*c);
        examine(std::move(c));
    }
}

void HttpServer::readFrom(Connection& c) {
    char buf[16 * 1024];
    for (;;) {
        std::size_t room = sizeof buf;
        if (!c.draining) {
            // The head is read until it is whole or too long; then exactly the declared body.
            if (c.requestSize == 0)
                room = c.in.size() > limits_.maxHead ? 0 : std::min(room, limits_.maxHead + 1 - c.in.size());
            else
                room = c.requestSize > c.in.size() ? std::min(room, c.requestSize - c.in.size()) : 0;
        }
        if (room == 0) return;
        ssize_t n = ::recv(c.fd, buf, room, 0);
        if (n > 0) {
            if (c.draining) {
                c.drained += static_cast<std::size_t>(n);
                if (c.drained > kMaxDrain) c.peerClosed = true;
                if (c.peerClosed) return;
                continue;
            }
            if (!c.started) {
                c.started = true;
                c.deadline = Clock::now() + limits_.headTimeout;
            }
            const std::size_t from = c.in.size() >= 3 ? c.in.size() - 3 : 0;
            c.in.append(buf, static_cast<std::size_t>(n));
            if (c.requestSize == 0 && c.in.find("\r\n\r\n", from) != std::string::npos)
                return;  // a whole head: examine() decides how much more to read
            continue;
        }
        if (n == 0) {
            c.peerClosed = true;
            return;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) c.peerClosed = true;
        return;
    }
}

void HttpServer::examine(std::unique_ptr<Connection> c) {
    if (c->draining) {
        if (c->peerClosed) return closeSocket(*c);
        return wait(std::move(c));
    }
    if (c->requestSize == 0) {
        // Blank lines before a request line are allowed and ignored.
        std::size_t blank = 0;
        while (c->in.compare(blank, 2, "\r\n") == 0) blank += 2;
        if (blank) {
            c->in.erase(0, blank);
            c->scanned = 0;
        }
        Head head = readHead(c->in, c->scanned, limits_);
        if (head.outcome == Head::kRefused) return refuse(std::move(c), head.status, head.why);
        if (head.outcome == Head::kMore) {
            if (c->peerClosed) return closeSocket(*c);
            return wait(std::move(c));
        }
        if (buffered_ + head.contentLength > limits_.maxBufferedBodies)
            return refuse(std::move(c), 503, "bodies being read exceed " + std::to_string(limits_.maxBufferedBodies));
        c->chunked = head.chunked;
        c->body = head.contentLength;
        buffered_ += c->body;
        std::size_t end = head.end;
        if (head.expectEnd) {
            // The expectation is answered here, where the body is read; the handler never sees it.
            c->in.erase(head.expectBegin, head.expectEnd - head.expectBegin);
            end -= head.expectEnd - head.expectBegin;
            if (c->in.size() < end + c->body && !c->chunked) {
                static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
                ::send(c->fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        }
        c->requestSize = end + c->body;
        c->deadline = Clock::now() + limits_.requestTimeout;
        if (quick_ && c->body == 0 && !c->chunked) {
            if (auto answer = askQuick(c->in, end)) return answerQuick(std::move(c), *answer, end);
        }
        readFrom(*c);  // the body may already be waiting
    }
    if (c->chunked || c->in.size() >= c->requestSize) return dispatch(std::move(c));
    if (c->peerClosed) {
        buffered_ -= std::min(buffered_, c->body);
        return closeSocket(*c);
    }
    wait(std::move(c));
}

namespace {
bool headerNamesEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A header's value in a whole request head (the first field of that name), found without
// copying the head.
std::optional<std::string_view> headerIn(std::string_view head, std::string_view name) {
    std::size_t p = head.find("\r\n");
    while (p != std::string_view::npos && p + 2 < head.size()) {
        p += 2;
        const std::size_t e = head.find("\r\n", p);
        if (e == std::string_view::npos || e == p) break;
        std::string_view line = head.substr(p, e - p);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && headerNamesEqual(line.substr(0, colon), name))
            return trimmed(line.substr(colon + 1));
        p = e;
    }
    return std::nullopt;
}

bool lessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}
}  // namespace

void HttpServer::setQuickAnswerer(QuickAnswerer answerer) { quick_ = std::move(answerer); }

std::optional<HttpServer::QuickAnswer> HttpServer::askQuick(const std::string& in, std::size_t headEnd) const {
    // Only "GET <target> HTTP/1.1" with an origin-form target; anything else is the library's.
    std::string_view head(in.data(), headEnd);
    const std::size_t lineEnd = head.find("\r\n");
    std::string_view line = head.substr(0, lineEnd);
    if (!line.starts_with("GET /") || !line.ends_with(" HTTP/1.1")) return std::nullopt;
    std::string_view target = line.substr(4, line.size() - 4 - 9);
    if (target.find(' ') != std::string_view::npos) return std::nullopt;
    // Headers whose answer the library shapes itself (ranges, compression, upgrades) or that
    // ask for more than an answer.
    for (std::string_view name :
         {"Range", "Accept-Encoding", "Upgrade", "Expect", "Content-Length", "Transfer-Encoding"})
        if (headerIn(head, name)) return std::nullopt;
    return quick_(target, [head](std::string_view name) { return headerIn(head, name); });
}

void HttpServer::answerQuick(std::unique_ptr<Connection> c, const QuickAnswer& answer, std::size_t headEnd) {
    const std::string_view head(c->in.data(), headEnd);
    auto connection = headerIn(head, "Connection");
    bool close = c->peerClosed || ++c->served >= limits_.maxRequestsPerConnection ||
                 (connection && headerNamesEqual(*connection, "close"));
    {
        std::lock_guard<std::mutex> lock(mu_);
        close = close || stopping_;
    }
    // The answer as the library writes one: status line, header fields in the order of their
    // names (any letter case), the body.
    std::vector<std::pair<std::string, std::string>> fields = answer.headers;
    if (close)
        fields.emplace_back("Connection", "close");
    else
        fields.emplace_back("Keep-Alive", "timeout=" + std::to_string(keep_alive_timeout_sec_) +
                                              ", max=" + std::to_string(keep_alive_max_count_));
    fields.emplace_back("Content-Length", std::to_string(answer.body.size()));
    fields.emplace_back("Content-Type", answer.contentType);
    std::stable_sort(fields.begin(), fields.end(),
                     [](const auto& a, const auto& b) { return lessIgnoringCase(a.first, b.first); });
    std::string& out = c->out;
    out.reserve(256 + answer.body.size());
    out = "HTTP/1.1 200 OK\r\n";
    for (const auto& [name, value] : fields) out.append(name).append(": ").append(value).append("\r\n");
    out.append("\r\n").append(answer.body);
    c->outSent = 0;
    c->closeAfterOut = close;
    c->in.erase(0, headEnd);
    c->requestSize = 0;
    c->scanned = 0;
    c->deadline = Clock::now() + limits_.requestTimeout;
    sendQuick(std::move(c));
}

void HttpServer::sendQuick(std::unique_ptr<Connection> c) {
    while (c->outSent < c->out.size()) {
        ssize_t n = ::send(c->fd, c->out.data() + c->outSent, c->out.size() - c->outSent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            c->outSent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return wait(std::move(c));  // armed for room to write, within the request time-out
        } else {
            return closeSocket(*c);
        }
    }
    std::string().swap(c->out);
    c->outSent = 0;
    if (c->closeAfterOut) return closeSocket(*c);
    // Kept alive: a pipelined request may be here already.
    c->started = !c->in.empty();
    c->deadline = Clock::now() + (c->started ? limits_.headTimeout : limits_.idleTimeout);
    examine(std::move(c));
}

bool HttpServer::arm(Connection& c) {
    if (c.armed) return true;
    epoll_event e{};
    e.events = (c.out.empty() ? uint32_t{EPOLLIN} : uint32_t{EPOLLOUT}) | EPOLLONESHOT;
    e.data.fd = c.fd;
    if (::epoll_ctl(epollFd_, c.registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd, &e) != 0) return false;
    c.registered = c.armed = true;
    return true;
}

void HttpServer::wait(std::unique_ptr<Connection> c) {
    const int fd = c->fd;
    if (!arm(*c)) return closeSocket(*c);
    deadlines_.emplace(c->deadline, fd);
    waiting_[fd] = std::move(c);
}

void HttpServer::dispatch(std::unique_ptr<Connection> c) {
    // A registered connection is disarmed: its last event was its last until it is armed again.
    Connection* raw = c.release();
    {
        std::lock_guard<std::mutex> lock(mu_);
        busy_.insert(raw->fd);
    }
    workers_->enqueue([this, raw] { serve(raw); });
}

void HttpServer::serve(Connection* c) {
    ConnectionStream stream(*c, limits_);
    // After a body of unknown length that a handler may have left half read, the connection
    // cannot be trusted to start a new request.
    bool last = c->peerClosed || c->chunked || ++c->served >= limits_.maxRequestsPerConnection;
    {
        std::lock_guard<std::mutex> lock(mu_);
        last = last || stopping_;
    }
    bool closed = false;
    bool ok = process_request(stream, last, closed, [](httplib::Request&) {});
    ok = stream.flush() && ok;
    // What the handler left unread of a declared body is not the next request.
    c->in.erase(0, std::min(std::max(stream.consumed(), c->requestSize), c->in.size()));
    finishBusy(c, ok && !closed && !last && !stream.broken());
}

void HttpServer::finishBusy(Connection* c, bool keep) {
    std::unique_ptr<Connection> owned(c);
    // A kept connection with nothing more read waits for its next request from now: it is armed
    // here and handed back without waking the accepting thread, whose next wake (an event, a
    // deadline, at the latest the idle time-out) takes it in before it handles any event.
    // Anything else (a pipelined request, a closed connection) is the accepting thread's at once.
    bool wakeAcceptor = true;
    {
        std::lock_guard<std::mutex> lock(mu_);
        busy_.erase(c->fd);
        releasedBody_ += c->body;
        c->body = 0;
        c->requestSize = 0;
        c->scanned = 0;
        c->chunked = false;
        if (keep && !stopping_) {
            c->deadline = Clock::now() + limits_.idleTimeout;
            Connection* raw = owned.get();
            back_.push_back(std::move(owned));
            // Armed after it is in the list: its next event cannot come before.
            wakeAcceptor = !raw->in.empty() || !arm(*raw);
        } else {
            ::close(c->fd);
        }
    }
    if (wakeAcceptor) wake();
}

void HttpServer::refuse(std::unique_ptr<Connection> c, int status, const std::string& why) {
    if (log_)
        log_("refused " + std::to_string(status) + " " + c->remoteIp + ":" + std::to_string(c->remotePort) + ": " +
             why);
    const auto [result, message] = refusalResult(status);
    Xml x;
    x.open("yovena").open("result").leaf("status", result).leaf("message", message).leaf("millis", 0).close();
    const std::string body = x.finish();
    const std::string answer =
        "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) +
        "\r\nContent-Type: text/xml; charset=utf-8\r\nX-Yovena-Status: " + std::to_string(result) +
        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    ::send(c->fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(c->fd, SHUT_WR);
    buffered_ -= std::min(buffered_, c->body);
    c->body = 0;
    c->draining = true;
    std::string().swap(c->in);
    c->deadline = Clock::now() + std::min<Clock::duration>(kLinger, limits_.headTimeout);
    if (c->peerClosed) return closeSocket(*c);
    wait(std::move(c));
}

void HttpServer::closeSocket(Connection& c) {
    if (c.fd < 0) return;
    if (c.registered) ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, c.fd, nullptr);
    ::close(c.fd);
    c.fd = -1;
    c.registered = false;
}

}  // namespace demo
