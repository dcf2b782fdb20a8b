// The demo service under load: many clients at once, each sending its next request as soon as
// the answer to the last one is in, for a fixed time. Reports requests per second, latency
// percentiles, time-outs (no whole answer within 2 s) and errors, once with a new connection
// per request and once with kept-alive connections, and the machine's load average.
//
// Build with -DYV_BUILD_BENCH=ON and run build/bench/bench_service. Settings from the
// environment: YV_LOAD_CLIENTS (500), YV_LOAD_SECONDS (30), YV_LOAD_TIMEOUT_MS (2000), and
// YV_LOAD_TARGET=host:port to load a service that is already running instead of one started
// in-process on a fresh data folder.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "service/src/DemoService.h"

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

struct Totals {
    std::vector<uint32_t> micros;   // latency of every whole answer
    std::vector<uint32_t> connect;  // of these, the time to connect (new connections only)
    uint64_t timeouts = 0, errors = 0, badStatus = 0;
};

// One client: a connection that sends a request, reads the whole answer, and starts over.
struct Client {
    int fd = -1;
    bool connecting = false;
    std::string request;
    size_t sent = 0;
    std::string in;
    Clock::time_point started;
    unsigned next = 0;
};

// Runs `clients` clients on one thread with epoll until `until`.
class Load {
public:
    Load(sockaddr_in target, int clients, bool keepAlive, std::chrono::milliseconds timeout, unsigned seed)
        : target_(target), keepAlive_(keepAlive), timeout_(timeout), clients_(static_cast<size_t>(clients)) {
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
        c.request = std::string("GET ") + kPaths[c.next++ % std::size(kPaths)] +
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
                return;
            } else {
                return fail(i);
            }
        }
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
    const int clients = setting("YV_LOAD_CLIENTS", 500);
    const int seconds = setting("YV_LOAD_SECONDS", 30);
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
    if (service) service->stop();
    service.reset();
    if (!dataDir.empty()) std::filesystem::remove_all(dataDir);
}

}  // namespace

BENCHMARK(BM_ServiceUnderLoad)
    ->ArgName("keepalive")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
