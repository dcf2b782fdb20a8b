// The demo service under load: many clients at once, each sending its next request as soon as
// the answer to the last one is in, for a fixed time. Reports requests per second, latency
// percentiles, time-outs (no whole answer within 2 s) and errors, once with a new connection
// per request and once with kept-alive connections, and the machine's load average.
//
// The question list side by side with its floor: 200 clients ask for the first page of the
// question list, first of the service and then of the floor (bench/floor/EpollFloor.h: one
// epoll thread per core, each on its own listening socket, sending the very bytes the service
// answered), for the same time each, in turns, five rounds; once on kept-alive connections and
// once on a new connection per request. Printed are the set-up (cores, the service's loops, the
// floor's threads, clients and their threads, the load before), each round's requests per
// second, p50 and p99, the server's CPU per request and the ratios, and at the end the medians
// of the rounds with the ratios the service is held to (throughput at least 0.6 of the floor's,
// p99 at most 1.5 times its p99) and the load during the run. The service logs every request as
// the executable does, to a file.
//
// Build with -DYV_BUILD_BENCH=ON and run build/bench/bench_service. Settings from the
// environment: YV_LOAD_CLIENTS (500; 200 for the side-by-side run), YV_LOAD_SECONDS (30; 10 per
// side and round for the side-by-side run, YV_LOAD_ROUNDS rounds, 5), YV_LOAD_THREADS (the
// side-by-side run's client threads, 4), YV_FLOOR_THREADS (one per core), YV_LOAD_TIMEOUT_MS
// (2000), and YV_LOAD_TARGET=host:port to load a service that is already running instead of one
// started in-process on a fresh data folder (not for the side-by-side run). A smoke run
// (YV_BENCH_SMOKE=1) loads with 20 clients for one second (one round, one client thread, a floor of
// two threads, side by side) and fails on any answer that is not a whole 200.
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

#include "bench/floor/EpollFloor.h"
#include "bench/support/BenchRun.h"
#include "service/src/DemoService.h"
#include "service/src/HttpServer.h"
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

// ---- the question list side by side with its floor ------------------------------------------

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

// One whole answer to a GET of `path`, exactly as it came (status line, headers and body); with
// `close` the request asks for the connection to end after it.
std::string fetchAnswer(const sockaddr_in& target, const std::string& path, bool close) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        ::close(fd);
        return {};
    }
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: yv-load\r\n" +
                                (close ? "Connection: close\r\n" : "") + "\r\n";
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

struct SideFigures {
    double perSecond = 0, p50 = 0, p99 = 0, cpuMicros = 0;
    uint64_t failures = 0;
};

// `clients` clients on `threads` threads asking for `path` for `seconds`, on kept-alive
// connections or on a new one per request; the CPU per request is the process's less the
// clients' own.
SideFigures loadOnePath(const sockaddr_in& target, const std::string& path, bool keepAlive, int clients, int threads,
                        int seconds, std::chrono::milliseconds timeout) {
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
            Load load(target, share, keepAlive, timeout, static_cast<unsigned>(t * 7919), {path});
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

double median(std::vector<double> x) {
    if (x.empty()) return 0;
    std::sort(x.begin(), x.end());
    return x.size() % 2 ? x[x.size() / 2] : (x[x.size() / 2 - 1] + x[x.size() / 2]) / 2;
}

// The first page of the question list (kept answers the service's loops send themselves),
// asked by many clients at once of the service and of its floor (bench/floor/EpollFloor.h: one
// thread per core sending the very bytes the service answered), for the same time each, in
// turns, several rounds; printed are each round's figures and the medians of the rounds with
// their ratios and the goals (throughput at least 0.6 of the floor's, p99 at most 1.5 times),
// and the machine's load. The service logs every request as the executable does, to a file.
void BM_QuestionListSideBySide(benchmark::State& state) {
    const bool keepAlive = state.range(0) != 0;
    const int clients = setting("YV_LOAD_CLIENTS", benchrun::unlessSmoke(200, 20));
    const int seconds = setting("YV_LOAD_SECONDS", benchrun::unlessSmoke(10, 1));
    const int rounds = std::max(1, setting("YV_LOAD_ROUNDS", benchrun::unlessSmoke(5, 1)));
    const int threads = std::max(1, setting("YV_LOAD_THREADS", benchrun::unlessSmoke(4, 1)));
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const int floorThreads = std::max(1, setting("YV_FLOOR_THREADS", benchrun::unlessSmoke(cores, 2)));
    const auto timeout = std::chrono::milliseconds(setting("YV_LOAD_TIMEOUT_MS", 2000));
    const double loadBefore = loadAverage();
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
    // Rendered once by a handler, then kept: the first answer is not the one measured.
    fetchAnswer(target, kQuestionList, !keepAlive);
    const std::string reply = fetchAnswer(target, kQuestionList, !keepAlive);
    if (reply.compare(0, 12, "HTTP/1.1 200") != 0) return state.SkipWithError("no answer to copy");
    benchfloor::EpollFloor floor(reply, floorThreads);
    const int loops = demo::HttpServer(options.limits, nullptr).loopCount();
    std::printf(
        "question list side by side with its floor: %d cores, load %.2f before; service %d loops, floor %d threads; "
        "%d %s clients on %d threads; %d rounds of %d s a side, in turns\n",
        cores, loadBefore, loops, floor.threads(), clients, keepAlive ? "kept-alive" : "new-connection", threads,
        rounds, seconds);
    std::fflush(stdout);

    std::vector<SideFigures> ours, floors;
    std::vector<double> loads;
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            ours.push_back(loadOnePath(target, kQuestionList, keepAlive, clients, threads, seconds, timeout));
            floors.push_back(
                loadOnePath(floor.address(), kQuestionList, keepAlive, clients, threads, seconds, timeout));
            loads.push_back(loadAverage());
            const SideFigures &o = ours.back(), &f = floors.back();
            std::printf(
                "round %d (load %.2f): service %.0f req/s p50 %.2f ms p99 %.2f ms %.1f us CPU/req; floor %.0f req/s "
                "p50 %.2f ms p99 %.2f ms %.1f us CPU/req; throughput %.3fx, p99 %.2fx\n",
                r + 1, loads.back(), o.perSecond, o.p50, o.p99, o.cpuMicros, f.perSecond, f.p50, f.p99, f.cpuMicros,
                f.perSecond > 0 ? o.perSecond / f.perSecond : 0, f.p99 > 0 ? o.p99 / f.p99 : 0);
            std::fflush(stdout);
        }
    }
    const uint64_t answersFromCache = service->answersFromCache();
    service->stop();
    service.reset();
    logWriter.reset();
    ::close(logFile);
    auto of = [](const std::vector<SideFigures>& v, double SideFigures::*field) {
        std::vector<double> x;
        for (auto& f : v) x.push_back(f.*field);
        return median(x);
    };
    uint64_t failures = 0;
    for (auto& f : ours) failures += f.failures;
    const double rps = of(ours, &SideFigures::perSecond), floorRps = of(floors, &SideFigures::perSecond);
    const double p99 = of(ours, &SideFigures::p99), floorP99 = of(floors, &SideFigures::p99);
    const double cpu = of(ours, &SideFigures::cpuMicros), floorCPU = of(floors, &SideFigures::cpuMicros);
    const double throughputRatio = floorRps > 0 ? rps / floorRps : 0, p99Ratio = floorP99 > 0 ? p99 / floorP99 : 0;
    state.counters["clients"] = clients;
    state.counters["keepalive"] = keepAlive;
    state.counters["service_req_per_s"] = rps;
    state.counters["floor_req_per_s"] = floorRps;
    state.counters["service_p99_ms"] = p99;
    state.counters["floor_p99_ms"] = floorP99;
    state.counters["service_cpu_us"] = cpu;
    state.counters["floor_cpu_us"] = floorCPU;
    state.counters["throughput_ratio"] = throughputRatio;
    state.counters["p99_ratio"] = p99Ratio;
    state.counters["failures"] = static_cast<double>(failures);
    state.counters["from_cache"] = static_cast<double>(answersFromCache);
    state.counters["load1"] = median(loads);
    std::printf(
        "question list, %d %s clients, median of %d rounds: service %.0f req/s p99 %.2f ms, floor %.0f req/s p99 "
        "%.2f ms; throughput %.3fx the floor (goal >= 0.60), p99 %.2fx (goal <= 1.50), CPU per request %.2fx; load "
        "%.2f before, %.2f (median) during; %llu failures\n",
        clients, keepAlive ? "kept-alive" : "new-connection", rounds, rps, p99, floorRps, floorP99, throughputRatio,
        p99Ratio, floorCPU > 0 ? cpu / floorCPU : 0, loadBefore, median(loads),
        static_cast<unsigned long long>(failures));
    std::filesystem::remove_all(dataDir);
    if (benchrun::smoke() && (failures > 0 || rps <= 0))
        state.SkipWithError("requests to the service failed or were answered other than 200");
}

}  // namespace

BENCHMARK(BM_QuestionListSideBySide)
    ->ArgName("keepalive")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_ServiceUnderLoad)
    ->ArgName("keepalive")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
