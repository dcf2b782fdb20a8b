#include "service/src/HttpServer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>

#include "service/src/TimerWheel.h"
#include "service/src/Xml.h"

namespace demo {

using Clock = std::chrono::steady_clock;

struct HttpServer::Connection : TimerWheel::Entry {
    int fd = -1;
    Loop* loop = nullptr;  // the loop it belongs to, for its whole life
    uint32_t events = 0;   // what the loop's epoll watches it for; 0 when not registered
    sockaddr_storage peer{};

    std::string in;           // bytes received and not yet handed on; a request starts at 0
    std::size_t scanned = 0;  // the head has been searched for its end up to here
    bool started = false;     // a byte of the next request came
    bool peerClosed = false;  // the client will send nothing more
    bool draining = false;    // refused: what still comes is read and dropped until closed
    std::size_t drained = 0;

    // The request whose head is whole: head and declared body, and the body alone (reserved
    // from the bodies' budget while it is read and served). A body of unknown length (chunked)
    // is read by the worker.
    std::size_t requestSize = 0;
    std::size_t body = 0;
    bool chunked = false;
    std::size_t served = 0;

    // A prepared answer the socket has not taken whole yet, and whether the connection ends
    // after it.
    std::shared_ptr<const HttpServer::PreparedAnswer> out;
    bool outClose = false;
    std::size_t outSent = 0;

    bool linger = false;  // a worker's last answer on it went out: its loop shuts it softly
};

struct HttpServer::Loop {
    Loop(int i, Clock::time_point now) : index(i), timers(std::chrono::milliseconds(10), 1024, now), now(now) {}
    const int index;
    int listenFd = -1, epollFd = -1, wakeFd = -1;
    // The loop's connections that wait for something (not those with a worker), by socket.
    std::vector<std::unique_ptr<Connection>> connections;
    TimerWheel timers;
    Clock::time_point now;           // read once per wake
    Clock::time_point acceptPaused;  // out of descriptors: accepting again from then
    // Kept-alive connections the workers handed back.
    yv::Locked<std::vector<std::unique_ptr<Connection>>> back;
    std::thread thread;

    std::unique_ptr<Connection> take(int fd) {
        if (fd < 0 || static_cast<std::size_t>(fd) >= connections.size()) return nullptr;
        return std::move(connections[static_cast<std::size_t>(fd)]);
    }
    void keep(std::unique_ptr<Connection> c) {
        const auto at = static_cast<std::size_t>(c->fd);
        if (at >= connections.size()) connections.resize(std::max<std::size_t>(at + 1, connections.size() * 2));
        connections[at] = std::move(c);
    }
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
constexpr int kMaxLoops = 64;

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
        case 501:
            return "Not Implemented";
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
        case 501:
            return {7, "不支持的传输编码"};
        default:
            return {status, "服务器繁忙，请稍后再试"};
    }
}

char lowerAscii(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

bool equalsLower(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) { return lowerAscii(a) == b; });
}

bool lessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lowerAscii(x) < lowerAscii(y); });
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A field name is a token (RFC 9110 5.1, 5.6.2): no blanks, no separators, nothing else.
bool isTokenChar(char ch) {
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(ch) != std::string_view::npos;
}

// A Host field's value: uri-host [":" port] (RFC 3986 3.2.2, 3.2.3): a registered name or an
// IPv4 address (their characters), or an IP literal in brackets, then perhaps a colon and digits.
// An "http" URI never has an empty host (RFC 9110 4.2.1), so neither has a request to this service.
bool isHostValue(std::string_view value) {
    std::string_view host = value, port;
    if (value.starts_with('[')) {
        const std::size_t close = value.find(']');
        if (close == std::string_view::npos) return false;
        host = value.substr(1, close - 1);
        const std::string_view rest = value.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return false;
        if (!rest.empty()) port = rest.substr(1);
        const bool literal = std::all_of(host.begin(), host.end(), [](char ch) {
            return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F') || ch == ':' ||
                   ch == '.' || ch == 'v' || ch == 'V' || ch == '%' || ch == '_' || ch == '-';
        });
        if (host.empty() || !literal) return false;
    } else {
        const std::size_t colon = value.find(':');
        if (colon != std::string_view::npos) {
            host = value.substr(0, colon);
            port = value.substr(colon + 1);
        }
        const bool name = std::all_of(host.begin(), host.end(), [](char ch) {
            if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
            return std::string_view("-._~%!$&'()*+,;=").find(ch) != std::string_view::npos;
        });
        if (host.empty() || !name) return false;
    }
    return std::all_of(port.begin(), port.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Calls `each` with every element of a comma-separated list, trimmed; empty elements are left out.
template <class F>
void forEachListElement(std::string_view list, F&& each) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view element = trimmed(list.substr(0, comma));
        if (!element.empty()) each(element);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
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

    // For a loop's own answer (HttpServer::QuickRequest).
    bool quick = false;
    bool close = false;  // Connection: close
    bool cookie = false;
    std::size_t targetBegin = 0, targetSize = 0;
    std::optional<std::pair<std::size_t, std::size_t>> host;  // the first Host value, where it is

    static Head refused(int status, std::string why) {
        Head h;
        h.outcome = kRefused;
        h.status = status;
        h.why = std::move(why);
        return h;
    }
};

// Reads the line and the headers of the request at the start of `in`, once they are whole (a
// blank line ends them): their sizes within the limits, the body's framing, and what a quick
// answer needs. Lines end with CR LF only: a bare LF or CR is refused as soon as it is seen,
// instead of waiting for a line end that never comes. `scanned` remembers how far earlier
// calls searched.
Head readHead(const std::string& in, std::size_t& scanned, const HttpLimits& limits) {
    const std::size_t lineEnd = in.find("\r\n");
    if (lineEnd == std::string::npos ? in.size() > limits.maxRequestLine : lineEnd > limits.maxRequestLine)
        return Head::refused(414, "request line over " + std::to_string(limits.maxRequestLine) + " bytes");
    std::size_t end = 0;
    std::size_t p = scanned;
    for (; p < in.size(); ++p) {
        const char ch = in[p];
        if (ch == '\r') {
            if (p + 1 == in.size()) break;  // what follows is not here yet
            if (in[p + 1] != '\n') return Head::refused(400, "a bare CR in the head");
        } else if (ch == '\n') {
            if (p == 0 || in[p - 1] != '\r') return Head::refused(400, "a line ending in a bare LF");
            if (p >= 3 && in[p - 2] == '\n') {
                end = p + 1;
                break;
            }
        }
    }
    scanned = p;
    if (end == 0) {
        if (in.size() > limits.maxHead)
            return Head::refused(431, "headers over " + std::to_string(limits.maxHead) + " bytes");
        return {};
    }
    Head h;
    h.end = end;
    if (h.end > limits.maxHead) return Head::refused(431, "headers over " + std::to_string(limits.maxHead) + " bytes");

    // The request line: what a quick answer needs; the library reads the rest.
    const std::string_view line(in.data(), lineEnd);
    const std::size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
    const bool http10 = line.ends_with(" HTTP/1.0");
    if (sp1 != std::string_view::npos && sp2 > sp1 && line.substr(0, sp1) == "GET" && line.substr(sp2) == " HTTP/1.1") {
        const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
        h.quick = !target.empty() && target.front() == '/' &&
                  std::all_of(target.begin(), target.end(), [](char ch) { return ch > ' ' && ch < 0x7F; });
        h.targetBegin = sp1 + 1;
        h.targetSize = target.size();
    }

    bool hasLength = false;
    std::size_t lines = 0;
    std::vector<std::string_view> codings;
    const std::size_t maxLine = std::min<std::size_t>(limits.maxHeaderLine, CPPHTTPLIB_HEADER_MAX_LENGTH);
    for (std::size_t at = lineEnd + 2; at < h.end - 2;) {
        const std::size_t e = in.find("\r\n", at);
        if (++lines > limits.maxHeaders)
            return Head::refused(431, "more than " + std::to_string(limits.maxHeaders) + " header lines");
        if (e + 2 - at > maxLine) return Head::refused(431, "a header line over " + std::to_string(maxLine) + " bytes");
        const std::string_view field(in.data() + at, e - at);
        if (field.front() == ' ' || field.front() == '\t') return Head::refused(400, "a folded header line");
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos) return Head::refused(400, "a header line without a colon");
        const std::string_view name = field.substr(0, colon), value = trimmed(field.substr(colon + 1));
        // A blank before the colon (RFC 9112 5.1), or anything else that is not a token.
        if (name.empty() || !std::all_of(name.begin(), name.end(), isTokenChar))
            return Head::refused(400, "a header name that is not a token");
        if (value.find('\0') != std::string_view::npos) return Head::refused(400, "a NUL in a header value");
        if (equalsLower(name, "content-length")) {
            std::size_t n = 0;
            if (value.empty() || value.size() > 18 ||
                !std::all_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
                return Head::refused(400, "unreadable Content-Length");
            for (char ch : value) n = n * 10 + static_cast<std::size_t>(ch - '0');
            if (hasLength && n != h.contentLength) return Head::refused(400, "two different Content-Length");
            hasLength = true;
            h.contentLength = n;
            h.quick = false;
        } else if (equalsLower(name, "transfer-encoding")) {
            forEachListElement(value, [&](std::string_view coding) { codings.push_back(coding); });
            h.chunked = true;
            h.quick = false;
        } else if (equalsLower(name, "expect")) {
            if (equalsLower(value, "100-continue")) {
                h.expectBegin = at;
                h.expectEnd = e + 2;
            }
            h.quick = false;
        } else if (equalsLower(name, "host")) {
            // One Host, naming a host and perhaps a port (RFC 9112 3.2): with two, or one that
            // names something else, which resource is asked for cannot be told.
            if (h.host) return Head::refused(400, "two Host fields");
            if (!isHostValue(value)) return Head::refused(400, "a Host that is no host and port");
            h.host.emplace(static_cast<std::size_t>(value.data() - in.data()), value.size());
        } else if (equalsLower(name, "connection")) {
            forEachListElement(value,
                               [&](std::string_view option) { h.close = h.close || equalsLower(option, "close"); });
        } else if (equalsLower(name, "cookie")) {
            h.cookie = true;
        } else if (equalsLower(name, "range") || equalsLower(name, "accept-encoding") || equalsLower(name, "upgrade")) {
            h.quick = false;  // answers the library shapes itself
        }
        at = e + 2;
    }
    // An HTTP/1.1 request names its host; an HTTP/1.0 one need not (RFC 9112 3.2).
    if (!h.host && !http10) return Head::refused(400, "no Host field");
    if (h.chunked) {
        // Only "chunked", once and last, frames a body here (RFC 9112 6.1, 6.3): without it last
        // the body's end cannot be told, and no other coding is undone.
        if (codings.empty() || !equalsLower(codings.back(), "chunked"))
            return Head::refused(400, "a transfer coding that does not end in chunked");
        if (http10) return Head::refused(400, "a transfer coding in an HTTP/1.0 request");
        if (codings.size() > 1) {
            const bool twice = std::any_of(codings.begin(), codings.end() - 1,
                                           [](std::string_view c) { return equalsLower(c, "chunked"); });
            return twice ? Head::refused(400, "chunked twice")
                         : Head::refused(501, "a transfer coding other than chunked");
        }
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
// the loop read ahead, then the socket, within the time-outs; writes are gathered and sent
// together.
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(HttpServer::Connection& c, const HttpLimits& limits, std::string localIp, int localPort)
        : c_(c),
          limits_(limits),
          deadline_(Clock::now() + limits.requestTimeout),
          localIp_(std::move(localIp)),
          localPort_(localPort) {}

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

    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(c_.peer, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = localIp_;
        port = localPort_;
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
    const std::string localIp_;
    const int localPort_;
    std::size_t pos_ = 0;
    std::string out_;
    bool broken_ = false;
};

int loopsFor(const HttpLimits& limits) {
    const int loops = limits.loops > 0 ? limits.loops : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(loops, 1, kMaxLoops);
}

// A listening socket on `a` (its port set), sharing its port with the loops' other sockets.
int listenOn(const addrinfo* a, const sockaddr* at, socklen_t length, const HttpLimits& limits) {
    const int fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    if (a->ai_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    // A connection is handed over once its first bytes are in (or the head time-out has
    // passed): it is accepted with its request ready to read, saving a round through epoll,
    // which keeps the latency of new connections even under load.
    int defer =
        static_cast<int>(std::max<long long>(1, std::chrono::ceil<std::chrono::seconds>(limits.headTimeout).count()));
    ::setsockopt(fd, IPPROTO_TCP, TCP_DEFER_ACCEPT, &defer, sizeof defer);
    if (::bind(fd, at, length) == 0 && ::listen(fd, limits.backlog) == 0) return fd;
    ::close(fd);
    return -1;
}

void watch(int epollFd, int fd) {
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = fd;
    ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &e);
}

void wakeLoop(int wakeFd) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
}

}  // namespace

HttpServer::HttpServer(HttpLimits limits, std::function<void(const std::string&)> log)
    : limits_(limits), log_(std::move(log)), loopCount_(loopsFor(limits)) {
    // The library writes these into its Keep-Alive header and applies the body limit again to
    // bodies of unknown length.
    keep_alive_max_count_ = limits_.maxRequestsPerConnection;
    keep_alive_timeout_sec_ = std::max<time_t>(1, std::chrono::ceil<std::chrono::seconds>(limits_.idleTimeout).count());
    payload_max_length_ = limits_.maxBody;
}

HttpServer::~HttpServer() { stopServing(); }

int HttpServer::startServing(const std::string& host, int port) {
    if (!loops_.empty() || host.empty() || port < 0 || port > 65535) return -1;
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
    // One listening socket per loop, all on the port the first one got.
    std::vector<int> listening;
    for (const addrinfo* a : addresses) {
        if (!loopbackOnly) break;
        const int first = listenOn(a, a->ai_addr, a->ai_addrlen, limits_);
        if (first < 0) continue;
        listening.push_back(first);
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        ::getsockname(first, reinterpret_cast<sockaddr*>(&bound), &length);
        for (int i = 1; i < loopCount_; ++i) {
            const int fd = listenOn(a, reinterpret_cast<const sockaddr*>(&bound), length, limits_);
            if (fd < 0) break;
            listening.push_back(fd);
        }
        if (static_cast<int>(listening.size()) == loopCount_) break;
        for (int fd : listening) ::close(fd);
        listening.clear();
    }
    ::freeaddrinfo(found);
    if (listening.empty()) return -1;
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(listening.front(), reinterpret_cast<sockaddr*>(&bound), &len);
    addressOf(bound, address_, port_);

    const auto now = Clock::now();
    for (int i = 0; i < loopCount_; ++i) {
        auto loop = std::make_unique<Loop>(i, now);
        loop->listenFd = listening[static_cast<std::size_t>(i)];
        loop->epollFd = ::epoll_create1(EPOLL_CLOEXEC);
        loop->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        const bool ok = loop->epollFd >= 0 && loop->wakeFd >= 0;
        loops_.push_back(std::move(loop));
        if (!ok) {
            stopServing();
            for (std::size_t k = loops_.size(); k < listening.size(); ++k) ::close(listening[k]);
            return -1;
        }
        watch(loops_.back()->epollFd, loops_.back()->listenFd);
        watch(loops_.back()->epollFd, loops_.back()->wakeFd);
    }

    int workers = limits_.workers;
    if (workers <= 0) workers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 4, 16);
    workers_ = std::make_unique<httplib::ThreadPool>(static_cast<std::size_t>(workers));
    stopping_ = false;
    for (auto& loop : loops_) loop->thread = std::thread([this, l = loop.get()] { runLoop(*l); });
    return port_;
}

void HttpServer::stopServing() {
    if (loops_.empty()) return;
    stopping_ = true;
    for (auto& loop : loops_)
        if (loop->wakeFd >= 0) wakeLoop(loop->wakeFd);
    for (auto& loop : loops_)
        if (loop->thread.joinable()) loop->thread.join();
    // No loop hands a worker anything more; workers reading or writing give up at once.
    busy_.withLocked([](const std::set<int>& busy) {
        for (int fd : busy) ::shutdown(fd, SHUT_RDWR);
    });
    if (workers_) workers_->shutdown();
    workers_.reset();
    for (auto& loop : loops_) {
        loop->back.withLocked([](std::vector<std::unique_ptr<Connection>>& back) {
            for (auto& c : back) ::close(c->fd);
            back.clear();
        });
        for (int fd : {loop->listenFd, loop->epollFd, loop->wakeFd})
            if (fd >= 0) ::close(fd);
    }
    loops_.clear();
    busy_.withLocked([](std::set<int>& busy) { busy.clear(); });
    open_ = 0;
    buffered_ = 0;
    address_.clear();
}

std::shared_ptr<const HttpServer::PreparedAnswer> HttpServer::prepareAnswer(
    std::string_view contentType, std::vector<std::pair<std::string, std::string>> headers, std::string body) const {
    auto answer = std::make_shared<PreparedAnswer>();
    headers.emplace_back("Content-Length", std::to_string(body.size()));
    headers.emplace_back("Content-Type", std::string(contentType));
    for (const bool close : {false, true}) {
        // The answer as the library writes one: status line, header fields in the order of
        // their names (any letter case), the body.
        std::vector<std::pair<std::string, std::string>> fields = headers;
        if (close)
            fields.emplace_back("Connection", "close");
        else
            fields.emplace_back("Keep-Alive", "timeout=" + std::to_string(keep_alive_timeout_sec_) +
                                                  ", max=" + std::to_string(keep_alive_max_count_));
        std::stable_sort(fields.begin(), fields.end(),
                         [](const auto& a, const auto& b) { return lessIgnoringCase(a.first, b.first); });
        std::string& head = close ? answer->closeHead : answer->keepAliveHead;
        head = "HTTP/1.1 200 OK\r\n";
        for (const auto& [name, value] : fields) head.append(name).append(": ").append(value).append("\r\n");
        head.append("\r\n");
    }
    answer->body = std::move(body);
    return answer;
}

void HttpServer::setQuickAnswerer(QuickAnswerer answerer) { quick_ = std::move(answerer); }

void HttpServer::runLoop(Loop& loop) {
    epoll_event events[128];
    for (;;) {
        // Asleep until an event or the first deadline (a pause in accepting at most 100 ms).
        int timeout = -1;
        if (auto due = loop.timers.nextDue()) {
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*due - loop.now).count();
            timeout = static_cast<int>(std::clamp<long long>(ms, 0, 60000));
        }
        if (loop.acceptPaused != Clock::time_point{}) timeout = timeout < 0 ? 100 : std::min(timeout, 100);
        const int n = ::epoll_wait(loop.epollFd, events, 128, timeout);
        if (n < 0 && errno != EINTR) break;
        if (stopping_) break;
        loop.now = Clock::now();
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == loop.listenFd) {
                acceptAll(loop);
                // Out of file descriptors: the listening socket stays readable, so it is left
                // out of the set for a moment instead of spinning.
                if (errno == EMFILE || errno == ENFILE) {
                    ::epoll_ctl(loop.epollFd, EPOLL_CTL_DEL, loop.listenFd, nullptr);
                    loop.acceptPaused = loop.now + kAcceptPause;
                }
            } else if (fd == loop.wakeFd) {
                uint64_t count;
                [[maybe_unused]] ssize_t r = ::read(loop.wakeFd, &count, sizeof count);
                takeBack(loop);
            } else if (auto c = loop.take(fd)) {
                if (c->out) {
                    const Sent sent = sendPrepared(*c, *c->out);
                    if (sent == Sent::kBroken) {
                        closeConnection(loop, *c);
                    } else if (sent == Sent::kPart) {
                        wait(loop, std::move(c));
                    } else {
                        c->out.reset();
                        afterPrepared(loop, std::move(c));
                    }
                    continue;
                }
                readFrom(*c);
                examine(loop, std::move(c));
            }
        }
        if (loop.acceptPaused != Clock::time_point{} && loop.now >= loop.acceptPaused) {
            watch(loop.epollFd, loop.listenFd);
            loop.acceptPaused = {};
        }
        loop.timers.expire(loop.now, [&](TimerWheel::Entry& e) {
            std::unique_ptr<Connection> c = loop.take(static_cast<Connection&>(e).fd);
            if (!c) return;
            if (c->started && !c->draining && !c->out)
                refuse(loop, std::move(c), 408, "request not whole in time");
            else
                closeConnection(loop, *c);
        });
    }
    for (auto& c : loop.connections)
        if (c) closeConnection(loop, *c);
    loop.connections.clear();
}

void HttpServer::acceptAll(Loop& loop) {
    for (;;) {
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        int fd = ::accept4(loop.listenFd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // EAGAIN, or out of descriptors (errno tells the caller)
        }
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->loop = &loop;
        c->peer = peer;
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        c->deadline = loop.now + limits_.headTimeout;
        if (open_.fetch_add(1) >= limits_.maxConnections) {
            refuse(loop, std::move(c), 503, "more than " + std::to_string(limits_.maxConnections) + " connections");
            continue;
        }
        // A new client usually sends its request at once: when it is already here, it is
        // answered without a round through epoll.
        readFrom(*c);
        examine(loop, std::move(c));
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
                c.deadline = c.loop->now + limits_.headTimeout;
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

void HttpServer::examine(Loop& loop, std::unique_ptr<Connection> c) {
    for (;;) {
        if (c->draining) {
            if (c->peerClosed) return closeConnection(loop, *c);
            return wait(loop, std::move(c));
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
            if (head.outcome == Head::kRefused) return refuse(loop, std::move(c), head.status, head.why);
            if (head.outcome == Head::kMore) {
                if (c->peerClosed) return closeConnection(loop, *c);
                return wait(loop, std::move(c));
            }
            if (head.contentLength > 0 && !reserveBody(head.contentLength))
                return refuse(loop, std::move(c), 503,
                              "bodies being read exceed " + std::to_string(limits_.maxBufferedBodies));
            c->chunked = head.chunked;
            c->body = head.contentLength;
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
            c->deadline = loop.now + limits_.requestTimeout;
            if (quick_ && head.quick) {
                QuickRequest request;
                request.target = std::string_view(c->in).substr(head.targetBegin, head.targetSize);
                if (head.host) request.host = std::string_view(c->in).substr(head.host->first, head.host->second);
                request.cookie = head.cookie;
                if (const auto* held = quick_(loop.index, request)) {
                    // Sent from the answerer's own share; the connection takes one only when it
                    // must wait to send the rest.
                    const PreparedAnswer& answer = **held;
                    c->outSent = 0;
                    c->outClose = head.close || c->peerClosed || ++c->served >= limits_.maxRequestsPerConnection ||
                                  stopping_.load(std::memory_order_relaxed);
                    c->in.erase(0, end);
                    c->requestSize = 0;
                    c->scanned = 0;
                    const Sent sent = sendPrepared(*c, answer);
                    if (sent == Sent::kBroken) return closeConnection(loop, *c);
                    if (sent == Sent::kPart) {
                        c->out = *held;
                        return wait(loop, std::move(c));  // the rest as the socket makes room
                    }
                    if (c->outClose) return closeAfterAnswer(loop, std::move(c));
                    // Kept alive: a pipelined request may be here already.
                    c->started = !c->in.empty();
                    c->deadline = loop.now + (c->started ? limits_.headTimeout : limits_.idleTimeout);
                    continue;
                }
            }
            readFrom(*c);  // the body may already be waiting
        }
        if (c->chunked || c->in.size() >= c->requestSize) return dispatch(loop, std::move(c));
        if (c->peerClosed) return closeConnection(loop, *c);
        return wait(loop, std::move(c));
    }
}

HttpServer::Sent HttpServer::sendPrepared(Connection& c, const PreparedAnswer& answer) {
    const std::string& head = c.outClose ? answer.closeHead : answer.keepAliveHead;
    const std::string& body = answer.body;
    const std::size_t total = head.size() + body.size();
    while (c.outSent < total) {
        iovec parts[2];
        int count = 0;
        if (c.outSent < head.size())
            parts[count++] = {const_cast<char*>(head.data()) + c.outSent, head.size() - c.outSent};
        const std::size_t bodyFrom = c.outSent > head.size() ? c.outSent - head.size() : 0;
        if (bodyFrom < body.size())
            parts[count++] = {const_cast<char*>(body.data()) + bodyFrom, body.size() - bodyFrom};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<std::size_t>(count);
        const ssize_t n = ::sendmsg(c.fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            c.outSent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return Sent::kPart;  // the rest as the socket makes room
        } else {
            return Sent::kBroken;
        }
    }
    c.outSent = 0;
    return Sent::kAll;
}

void HttpServer::afterPrepared(Loop& loop, std::unique_ptr<Connection> c) {
    if (c->outClose) return closeAfterAnswer(loop, std::move(c));
    c->started = !c->in.empty();
    c->deadline = loop.now + (c->started ? limits_.headTimeout : limits_.idleTimeout);
    examine(loop, std::move(c));
}

void HttpServer::wait(Loop& loop, std::unique_ptr<Connection> c) {
    const uint32_t events = c->out ? uint32_t{EPOLLOUT} : uint32_t{EPOLLIN};
    if (c->events != events) {
        epoll_event e{};
        e.events = events;
        e.data.fd = c->fd;
        if (::epoll_ctl(loop.epollFd, c->events ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c->fd, &e) != 0)
            return closeConnection(loop, *c);
        c->events = events;
    }
    loop.timers.schedule(*c);
    loop.keep(std::move(c));
}

void HttpServer::dispatch(Loop& loop, std::unique_ptr<Connection> c) {
    // While a worker has it, the loop hears nothing of it.
    loop.timers.cancel(*c);
    if (c->events) {
        ::epoll_ctl(loop.epollFd, EPOLL_CTL_DEL, c->fd, nullptr);
        c->events = 0;
    }
    Connection* raw = c.release();
    busy_.withLocked([&](std::set<int>& busy) { busy.insert(raw->fd); });
    workers_->enqueue([this, raw] { serve(raw); });
}

void HttpServer::serve(Connection* c) {
    ConnectionStream stream(*c, limits_, address_, port_);
    // After a body of unknown length that a handler may have left half read, the connection
    // cannot be trusted to start a new request.
    bool last = c->peerClosed || c->chunked || ++c->served >= limits_.maxRequestsPerConnection || stopping_;
    bool closed = false;
    bool ok = process_request(stream, last, closed, [](httplib::Request&) {});
    ok = stream.flush() && ok;
    // What the handler left unread of a declared body is not the next request.
    c->in.erase(0, std::min(std::max(stream.consumed(), c->requestSize), c->in.size()));
    finishBusy(c, ok && !closed && !last && !stream.broken());
}

void HttpServer::finishBusy(Connection* c, bool keep) {
    std::unique_ptr<Connection> owned(c);
    busy_.withLocked([&](std::set<int>& busy) { busy.erase(c->fd); });
    releaseBody(*c);
    c->requestSize = 0;
    c->scanned = 0;
    c->chunked = false;
    if (stopping_ || (!keep && (c->peerClosed || !hasUnread(*c)))) {
        ::close(c->fd);
        --open_;
        return;
    }
    // Back to its loop, which takes it in when woken (one wake for all that come meanwhile) and
    // waits for its next request from when its answer went out, or shuts it softly.
    c->linger = !keep;
    c->deadline = Clock::now() + limits_.idleTimeout;
    Loop& loop = *c->loop;
    const bool first = loop.back.withLocked([&](std::vector<std::unique_ptr<Connection>>& back) {
        back.push_back(std::move(owned));
        return back.size() == 1;
    });
    if (first) wakeLoop(loop.wakeFd);
}

void HttpServer::takeBack(Loop& loop) {
    std::vector<std::unique_ptr<Connection>> back;
    loop.back.withLocked([&](std::vector<std::unique_ptr<Connection>>& b) { back.swap(b); });
    for (auto& c : back) {
        if (stopping_) {
            closeConnection(loop, *c);
            continue;
        }
        if (c->linger) {
            c->linger = false;
            closeAfterAnswer(loop, std::move(c));
            continue;
        }
        // Its next request may already be here (pipelined).
        c->started = !c->in.empty();
        if (c->started) c->deadline = loop.now + limits_.headTimeout;
        examine(loop, std::move(c));
    }
}

bool HttpServer::reserveBody(std::size_t bytes) {
    std::size_t now = buffered_.load();
    do {
        if (now + bytes > limits_.maxBufferedBodies) return false;
    } while (!buffered_.compare_exchange_weak(now, now + bytes));
    return true;
}

void HttpServer::releaseBody(Connection& c) {
    if (c.body) buffered_ -= c.body;
    c.body = 0;
}

void HttpServer::refuse(Loop& loop, std::unique_ptr<Connection> c, int status, const std::string& why) {
    if (log_) {
        std::string ip;
        int port = 0;
        addressOf(c->peer, ip, port);
        log_("refused " + std::to_string(status) + " " + ip + ":" + std::to_string(port) + ": " + why);
    }
    const auto [result, message] = refusalResult(status);
    Xml x;
    x.open("yovena").open("result").leaf("status", result).leaf("message", message).leaf("millis", 0).close();
    const std::string body = x.finish();
    const std::string answer =
        "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) +
        "\r\nContent-Type: text/xml; charset=utf-8\r\nX-Yovena-Status: " + std::to_string(result) +
        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    ::send(c->fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    drain(loop, std::move(c));
}

void HttpServer::closeAfterAnswer(Loop& loop, std::unique_ptr<Connection> c) {
    if (c->peerClosed || !hasUnread(*c)) return closeConnection(loop, *c);
    drain(loop, std::move(c));
}

bool HttpServer::hasUnread(const Connection& c) {
    char byte;
    return !c.in.empty() || ::recv(c.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void HttpServer::drain(Loop& loop, std::unique_ptr<Connection> c) {
    ::shutdown(c->fd, SHUT_WR);
    releaseBody(*c);
    c->draining = true;
    c->out.reset();
    std::string().swap(c->in);
    c->deadline = loop.now + std::min<Clock::duration>(kLinger, limits_.headTimeout);
    if (c->peerClosed) return closeConnection(loop, *c);
    wait(loop, std::move(c));
}

void HttpServer::closeConnection(Loop& loop, Connection& c) {
    if (c.fd < 0) return;
    loop.timers.cancel(c);
    releaseBody(c);
    ::close(c.fd);  // which takes it out of the loop's epoll set too
    c.fd = -1;
    c.events = 0;
    --open_;
}

}  // namespace demo
