// The demo service under load: many clients at once, each sending its next request as soon as
// the answer to the last one is in, for a fixed time. Reports requests per second, latency
// percentiles, time-outs (no whole answer within 2 s) and errors, once with a new connection
// per request and once with kept-alive connections, and the machine's load average.
//
// The question list side by side: 200 kept-alive clients ask for the first page of the
// question list, first of the service and then of a plain epoll server (one thread, about 40
// lines) that sends the very bytes the service answered, for the same time each, in turns;
// printed are both sides' requests per second, p50 and p99, the server's CPU per request, and
// the ratios the service is held to (throughput at least a third of the plain server's, p99 at
// most twice its p99). The service logs every request as the executable does, to a file.
//
// Build with -DYV_BUILD_BENCH=ON and run build/bench/bench_service. Settings from the
// environment: YV_LOAD_CLIENTS (500; 200 for the side-by-side run), YV_LOAD_SECONDS (30; 10 per
// side and round for the side-by-side run, YV_LOAD_ROUNDS rounds, 3), YV_LOAD_TIMEOUT_MS (2000),
// and YV_LOAD_TARGET=host:port to load a service that is already running instead of one started
// in-process on a fresh data folder. A smoke run (YV_BENCH_SMOKE=1) loads with 20 clients for one
// second (one round, one thread, side by side) and fails on any answer that is not a whole 200.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "bench/support/BenchRun.h"
#include "service/src/DemoService.h"
#include "service/src/LogWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

int setting(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// What a screen of the application asks most: lists, the category tree, the periodic check
// and a picture.
const char* const kPaths[] = {
    "/front/categories",
    "/front/catquestions?category=&offset=0&limit=10&refqid=&ignoreLogin=true",
    "/front/checkupdate?devtype=iphone",
    "/front/frontcover",
    "/front/search4say?query=%E6%89%8B%E6%9C%BA&offset=0&limit=10",
    "/p/yvavatr/yvavatr_01.png",
};
// The question list's first page, as the answer tab asks for it.
const char* const kQuestionList = "/front/catquestions?category=&offset=0&limit=10&refqid=&ignoreLogin=true";

struct Totals {
    std::vector<uint32_t> micros;   // latency of every whole answer
    std::vector<uint32_t> connect;  // of these, the time to connect (new connections only)
    uint64_t timeouts = 0, errors = 0, badStatus = 0;
};

// One client: a connection that sends a request, reads the whole answer, and starts over.
struct Client {
    int fd = -1;
    bool connecting = false;
    bool watchingWrites = false;
    std::string request;
    size_t sent = 0;
    std::string in;
    Clock::time_point started;
    unsigned next = 0;
};

// Runs `clients` clients on one thread with epoll until `until`.
class Load {
public:
    Load(sockaddr_in target, int clients, bool keepAlive, std::chrono::milliseconds timeout, unsigned seed,
         std::vector<std::string> paths = {std::begin(kPaths), std::end(kPaths)})
        : target_(target),
          keepAlive_(keepAlive),
          timeout_(timeout),
          paths_(std::move(paths)),
          clients_(static_cast<size_t>(clients)) {
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        for (size_t i = 0; i < clients_.size(); ++i) clients_[i].next = seed + static_cast<unsigned>(i);
    }
    ~Load() {
        for (auto& c : clients_)
            if (c.fd >= 0) ::close(c.fd);
        ::close(epoll_);
    }

    Totals run(Clock::time_point until) {
        for (size_t i = 0; i < clients_.size(); ++i) begin(i);
        epoll_event events[256];
        auto nextSweep = Clock::now();
        while (Clock::now() < until) {
            int n = epoll_wait(epoll_, events, 256, 10);
            for (int k = 0; k < n; ++k) step(events[k].data.u64, events[k].events);
            auto now = Clock::now();
            if (now >= nextSweep) {
                for (size_t i = 0; i < clients_.size(); ++i)
                    if (now - clients_[i].started > timeout_) {
                        ++totals_.timeouts;
                        restart(i);
                    }
                nextSweep = now + std::chrono::milliseconds(20);
            }
        }
        return std::move(totals_);
    }

private:
    void begin(size_t i) {
        Client& c = clients_[i];
        c.started = Clock::now();
        c.sent = 0;
        c.in.clear();
        c.request = "GET " + paths_[c.next++ % paths_.size()] +
                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: yv-load\r\n" +
                    (keepAlive_ ? "" : "Connection: close\r\n") + "\r\n";
        if (c.fd >= 0) return send(i);
        c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        epoll_event e{};
        e.events = EPOLLIN | EPOLLOUT;
        e.data.u64 = i;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &e);
        c.watchingWrites = true;
        c.connecting = ::connect(c.fd, reinterpret_cast<const sockaddr*>(&target_), sizeof target_) != 0;
        if (c.connecting && errno != EINPROGRESS) return fail(i);
        if (!c.connecting) send(i);
    }

    void restart(size_t i) {
        Client& c = clients_[i];
        if (c.fd >= 0) ::close(c.fd);
        c.fd = -1;
        begin(i);
    }

    void fail(size_t i) {
        ++totals_.errors;
        restart(i);
    }

    void step(size_t i, uint32_t events) {
        Client& c = clients_[i];
        if (c.connecting) {
            if (!(events & (EPOLLOUT | EPOLLERR | EPOLLHUP))) return;
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &err, &len);
            if (err) return fail(i);
            c.connecting = false;
            totals_.connect.push_back(static_cast<uint32_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - c.started).count()));
            return send(i);
        }
        if (events & EPOLLOUT) send(i);
        if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) receive(i);
    }

    void send(size_t i) {
        Client& c = clients_[i];
        while (c.sent < c.request.size()) {
            ssize_t n = ::send(c.fd, c.request.data() + c.sent, c.request.size() - c.sent, MSG_NOSIGNAL);
            if (n > 0) {
                c.sent += static_cast<size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return watchWrites(i, true);
            } else {
                return fail(i);
            }
        }
        watchWrites(i, false);
    }

    // A socket is watched for room to write only while a request waits to be sent: a kept
    // connection is always writable, and watching it would turn the wait into a busy loop.
    void watchWrites(size_t i, bool on) {
        Client& c = clients_[i];
        if (c.watchingWrites == on) return;
        c.watchingWrites = on;
        epoll_event e{};
        e.events = on ? uint32_t{EPOLLIN | EPOLLOUT} : uint32_t{EPOLLIN};
        e.data.u64 = i;
        ::epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &e);
    }

    void receive(size_t i) {
        Client& c = clients_[i];
        char buf[64 * 1024];
        for (;;) {
            ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
            if (n > 0) {
                c.in.append(buf, static_cast<size_t>(n));
                if (answered(i)) return;
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            return fail(i);  // closed or reset before the whole answer
        }
    }

    // Checks for a whole answer; records it and starts the next request.
    bool answered(size_t i) {
        Client& c = clients_[i];
        size_t headEnd = c.in.find("\r\n\r\n");
        if (headEnd == std::string::npos) return false;
        size_t at = c.in.find("\r\nContent-Length: ");
        if (at == std::string::npos || at > headEnd) {
            fail(i);
            return true;
        }
        size_t length = std::strtoul(c.in.c_str() + at + 18, nullptr, 10);
        if (c.in.size() < headEnd + 4 + length) return false;
        auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - c.started).count();
        totals_.micros.push_back(static_cast<uint32_t>(micros));
        if (c.in.compare(0, 12, "HTTP/1.1 200") != 0) ++totals_.badStatus;
        const bool closing = c.in.find("\r\nConnection: close", 0) < headEnd;
        if (!keepAlive_ || closing) {
            ::close(c.fd);
            c.fd = -1;
        }
        begin(i);
        return true;
    }

    const sockaddr_in target_;
    const bool keepAlive_;
    const std::chrono::milliseconds timeout_;
    const std::vector<std::string> paths_;
    int epoll_ = -1;
    std::vector<Client> clients_;
    Totals totals_;
};

double percentile(std::vector<uint32_t>& v, double p) {
    if (v.empty()) return 0;
    size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k] / 1000.0;
}

double loadAverage() {
    std::ifstream f("/proc/loadavg");
    double one = 0;
    f >> one;
    return one;
}

void BM_ServiceUnderLoad(benchmark::State& state) {
    const bool keepAlive = state.range(0) != 0;
    const int clients = setting("YV_LOAD_CLIENTS", benchrun::unlessSmoke(500, 20));
    const int seconds = setting("YV_LOAD_SECONDS", benchrun::unlessSmoke(30, 1));
    const auto timeout = std::chrono::milliseconds(setting("YV_LOAD_TIMEOUT_MS", 2000));
    // Clients and the service's connections both need descriptors.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::unique_ptr<DemoService> service;
    std::string dataDir;
    if (const char* t = std::getenv("YV_LOAD_TARGET"); t && *t) {
        std::string hostPort = t;
        size_t colon = hostPort.rfind(':');
        inet_pton(AF_INET, hostPort.substr(0, colon).c_str(), &target.sin_addr);
        target.sin_port = htons(static_cast<uint16_t>(std::atoi(hostPort.c_str() + colon + 1)));
    } else {
        char folder[] = "/tmp/yv-load-XXXXXX";
        dataDir = mkdtemp(folder) ? folder : "/tmp/yv-load";
        service = std::make_unique<DemoService>(dataDir);
        int port = service->start();
        if (port <= 0) return state.SkipWithError("the service did not start");
        target.sin_port = htons(static_cast<uint16_t>(port));
    }

    Totals all;
    double load = 0;
    for (auto _ : state) {
        const int threads = std::clamp(clients / 125, 1, 4);
        std::vector<Totals> parts(static_cast<size_t>(threads));
        std::vector<std::thread> runners;
        const auto until = Clock::now() + std::chrono::seconds(seconds);
        for (int t = 0; t < threads; ++t) {
            const int share = clients / threads + (t < clients % threads ? 1 : 0);
            runners.emplace_back([&, t, share] {
                Load load(target, share, keepAlive, timeout, static_cast<unsigned>(t * 7919));
                parts[static_cast<size_t>(t)] = load.run(until);
            });
        }
        for (auto& r : runners) r.join();
        load = loadAverage();
        for (auto& p : parts) {
            all.micros.insert(all.micros.end(), p.micros.begin(), p.micros.end());
            all.connect.insert(all.connect.end(), p.connect.begin(), p.connect.end());
            all.timeouts += p.timeouts;
            all.errors += p.errors;
            all.badStatus += p.badStatus;
        }
    }
    state.counters["clients"] = clients;
    state.counters["req_per_s"] = static_cast<double>(all.micros.size()) / seconds;
    state.counters["p50_ms"] = percentile(all.micros, 0.50);
    state.counters["p99_ms"] = percentile(all.micros, 0.99);
    state.counters["max_ms"] = percentile(all.micros, 1.0);
    state.counters["connect_p99_ms"] = percentile(all.connect, 0.99);
    state.counters["timeouts"] = static_cast<double>(all.timeouts);
    state.counters["errors"] = static_cast<double>(all.errors);
    state.counters["not_200"] = static_cast<double>(all.badStatus);
    state.counters["load1"] = load;
    if (benchrun::smoke() && (all.micros.empty() || all.errors > 0 || all.badStatus > 0))
        state.SkipWithError("requests failed or were answered other than 200");
    if (service) service->stop();
    service.reset();
    if (!dataDir.empty()) std::filesystem::remove_all(dataDir);
}

// ---- the question list side by side with a plain epoll server ------------------------------

double processCPUSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

double threadCPUSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One whole answer to a GET of `path`, exactly as it came (status line, headers and body).
std::string fetchAnswer(const sockaddr_in& target, const std::string& path) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        ::close(fd);
        return {};
    }
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: yv-load\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string in;
    char buf[64 * 1024];
    for (;;) {
        const size_t head = in.find("\r\n\r\n");
        const size_t at = in.find("\r\nContent-Length: ");
        if (head != std::string::npos && at != std::string::npos && at < head &&
            in.size() >= head + 4 + std::strtoul(in.c_str() + at + 18, nullptr, 10))
            break;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        in.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return in;
}

// The floor: one thread, epoll, and for every request head the same prepared bytes.
class PlainServer {
public:
    explicit PlainServer(std::string reply) : reply_(std::move(reply)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        address_.sin_family = AF_INET;
        address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&address_), sizeof address_);
        ::listen(listen_, 1024);
        socklen_t len = sizeof address_;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address_), &len);
        ::pipe2(stop_, O_CLOEXEC);
        thread_ = std::thread([this] { serve(); });
    }
    ~PlainServer() {
        [[maybe_unused]] ssize_t n = ::write(stop_[1], "x", 1);
        thread_.join();
        ::close(listen_);
        ::close(stop_[0]);
        ::close(stop_[1]);
    }
    const sockaddr_in& address() const { return address_; }

private:
    void serve() {
        pthread_setname_np(pthread_self(), "yv-plain");
        int ep = ::epoll_create1(EPOLL_CLOEXEC);
        auto watch = [&](int fd, uint32_t events, int op) {
            epoll_event e{};
            e.events = events;
            e.data.fd = fd;
            ::epoll_ctl(ep, op, fd, &e);
        };
        watch(listen_, EPOLLIN, EPOLL_CTL_ADD);
        watch(stop_[0], EPOLLIN, EPOLL_CTL_ADD);
        struct Conn {
            std::string in, out;
        };
        std::unordered_map<int, Conn> conns;
        epoll_event events[256];
        for (;;) {
            int n = ::epoll_wait(ep, events, 256, -1);
            for (int i = 0; i < n; ++i) {
                const int fd = events[i].data.fd;
                if (fd == stop_[0]) {
                    for (auto& [c, _] : conns) ::close(c);
                    ::close(ep);
                    return;
                }
                if (fd == listen_) {
                    for (int c; (c = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
                        int on = 1;
                        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                        watch(c, EPOLLIN, EPOLL_CTL_ADD);
                        conns[c];
                    }
                    continue;
                }
                Conn& c = conns[fd];
                char buf[16 * 1024];
                ssize_t r;
                while ((r = ::recv(fd, buf, sizeof buf, 0)) > 0) c.in.append(buf, static_cast<size_t>(r));
                for (size_t end; (end = c.in.find("\r\n\r\n")) != std::string::npos; c.in.erase(0, end + 4))
                    c.out += reply_;
                while (!c.out.empty()) {
                    ssize_t w = ::send(fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
                    if (w <= 0) break;
                    c.out.erase(0, static_cast<size_t>(w));
                }
                if (r == 0 || (r < 0 && errno != EAGAIN)) {
                    ::close(fd);
                    conns.erase(fd);
                } else {
                    watch(fd, c.out.empty() ? uint32_t{EPOLLIN} : uint32_t{EPOLLIN | EPOLLOUT}, EPOLL_CTL_MOD);
                }
            }
        }
    }

    std::string reply_;
    int listen_ = -1;
    int stop_[2] = {-1, -1};
    sockaddr_in address_{};
    std::thread thread_;
};

struct SideFigures {
    double perSecond = 0, p50 = 0, p99 = 0, cpuMicros = 0;
    uint64_t failures = 0;
};

// `clients` kept-alive clients on `threads` threads asking for `path` for `seconds`; the CPU
// per request is the process's less the clients' own.
SideFigures loadOnePath(const sockaddr_in& target, const std::string& path, int clients, int threads, int seconds,
                        std::chrono::milliseconds timeout) {
    std::vector<Totals> parts(static_cast<size_t>(threads));
    std::vector<double> clientCPU(static_cast<size_t>(threads));
    std::vector<std::thread> runners;
    const double cpu0 = processCPUSeconds();
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    for (int t = 0; t < threads; ++t) {
        const int share = clients / threads + (t < clients % threads ? 1 : 0);
        runners.emplace_back([&, t, share] {
            pthread_setname_np(pthread_self(), "yv-load");
            const double c0 = threadCPUSeconds();
            Load load(target, share, true, timeout, static_cast<unsigned>(t * 7919), {path});
            parts[static_cast<size_t>(t)] = load.run(until);
            clientCPU[static_cast<size_t>(t)] = threadCPUSeconds() - c0;
        });
    }
    for (auto& r : runners) r.join();
    const double cpu = processCPUSeconds() - cpu0;
    Totals all;
    double clientsCPU = 0;
    for (size_t t = 0; t < parts.size(); ++t) {
        all.micros.insert(all.micros.end(), parts[t].micros.begin(), parts[t].micros.end());
        all.timeouts += parts[t].timeouts;
        all.errors += parts[t].errors;
        all.badStatus += parts[t].badStatus;
        clientsCPU += clientCPU[t];
    }
    SideFigures f;
    const auto answered = static_cast<double>(all.micros.size());
    f.perSecond = answered / seconds;
    f.p50 = percentile(all.micros, 0.50);
    f.p99 = percentile(all.micros, 0.99);
    f.cpuMicros = answered > 0 ? (cpu - clientsCPU) * 1e6 / answered : 0;
    f.failures = all.timeouts + all.errors + all.badStatus;
    return f;
}

void BM_QuestionListSideBySide(benchmark::State& state) {
    const int clients = setting("YV_LOAD_CLIENTS", benchrun::unlessSmoke(200, 20));
    const int seconds = setting("YV_LOAD_SECONDS", benchrun::unlessSmoke(10, 1));
    const int rounds = std::max(1, setting("YV_LOAD_ROUNDS", benchrun::unlessSmoke(3, 1)));
    const int threads = std::max(1, setting("YV_LOAD_THREADS", benchrun::unlessSmoke(4, 1)));
    const auto timeout = std::chrono::milliseconds(setting("YV_LOAD_TIMEOUT_MS", 2000));
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    char folder[] = "/tmp/yv-load-XXXXXX";
    const std::string dataDir = mkdtemp(folder) ? folder : "/tmp/yv-load";
    DemoServiceOptions options;
    options.dataDir = dataDir;
    // Every request logged to a file, as the executable logs to its standard output.
    const int logFile = ::open((dataDir + "/service.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    auto logWriter = std::make_unique<demo::LogWriter>(logFile);
    options.log = [writer = logWriter.get()](const std::string& line) { writer->write(line); };
    auto service = std::make_unique<DemoService>(options);
    const int port = service->start();
    if (port <= 0) return state.SkipWithError("the service did not start");
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(static_cast<uint16_t>(port));
    const std::string reply = fetchAnswer(target, kQuestionList);
    if (reply.compare(0, 12, "HTTP/1.1 200") != 0) return state.SkipWithError("no answer to copy");
    PlainServer plain(reply);

    std::vector<SideFigures> ours, floor;
    double load = 0;
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            ours.push_back(loadOnePath(target, kQuestionList, clients, threads, seconds, timeout));
            floor.push_back(loadOnePath(plain.address(), kQuestionList, clients, threads, seconds, timeout));
            load = loadAverage();
            std::printf(
                "round %d (load %.2f): service %.0f req/s p50 %.2f ms p99 %.2f ms %.1f us CPU/req; plain %.0f req/s "
                "p50 %.2f ms p99 %.2f ms %.1f us CPU/req\n",
                r + 1, load, ours.back().perSecond, ours.back().p50, ours.back().p99, ours.back().cpuMicros,
                floor.back().perSecond, floor.back().p50, floor.back().p99, floor.back().cpuMicros);
            std::fflush(stdout);
        }
    }
    const uint64_t answersFromCache = service->answersFromCache();
    service->stop();
    service.reset();
    logWriter.reset();
    ::close(logFile);
    // The median round of each figure.
    auto median = [](const std::vector<SideFigures>& v, double SideFigures::*field) {
        std::vector<double> x;
        for (auto& f : v) x.push_back(f.*field);
        std::sort(x.begin(), x.end());
        return x.empty() ? 0.0 : x[x.size() / 2];
    };
    uint64_t failures = 0;
    for (auto& f : ours) failures += f.failures;
    const double rps = median(ours, &SideFigures::perSecond), plainRps = median(floor, &SideFigures::perSecond);
    const double p99 = median(ours, &SideFigures::p99), plainP99 = median(floor, &SideFigures::p99);
    state.counters["clients"] = clients;
    state.counters["service_req_per_s"] = rps;
    state.counters["plain_req_per_s"] = plainRps;
    state.counters["service_p99_ms"] = p99;
    state.counters["plain_p99_ms"] = plainP99;
    state.counters["service_cpu_us"] = median(ours, &SideFigures::cpuMicros);
    state.counters["plain_cpu_us"] = median(floor, &SideFigures::cpuMicros);
    state.counters["throughput_ratio"] = plainRps > 0 ? rps / plainRps : 0;
    state.counters["p99_ratio"] = plainP99 > 0 ? p99 / plainP99 : 0;
    state.counters["failures"] = static_cast<double>(failures);
    state.counters["from_cache"] = static_cast<double>(answersFromCache);
    state.counters["load1"] = load;
    std::printf(
        "question list, %d kept-alive clients, median of %d rounds: throughput %.3fx the plain server (goal >= "
        "0.333), p99 %.2fx (goal <= 2.00), CPU per request %.2fx\n",
        clients, rounds, plainRps > 0 ? rps / plainRps : 0, plainP99 > 0 ? p99 / plainP99 : 0,
        median(floor, &SideFigures::cpuMicros) > 0
            ? median(ours, &SideFigures::cpuMicros) / median(floor, &SideFigures::cpuMicros)
            : 0);
    std::filesystem::remove_all(dataDir);
    if (benchrun::smoke() && (failures > 0 || rps <= 0))
        state.SkipWithError("requests to the service failed or were answered other than 200");
}

}  // namespace

BENCHMARK(BM_QuestionListSideBySide)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ServiceUnderLoad)
    ->ArgName("keepalive")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
