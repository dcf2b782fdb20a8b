// The request path side by side with a plain libcurl client, in one process.
//
//   concurrent: 200 GETs of a 20 kB comment answer at once, each read into models.
//     project  — YVDataProvider::startRefresh for each, until the last delegate call.
//     baseline — one thread driving one libcurl multi handle (connections kept between rounds)
//                and reading each answer with the project's own XML reader.
//   sequential: 1000 small GETs one after another.
//     project  — YVDataProvider, each started when the previous one was delivered; and again
//                with each answer read on the parse pool after delivery (a parseXML override
//                handing on a copy), the path every answer took before small ones were read on
//                the transfer loop.
//     baseline — one libcurl easy handle with keep-alive, each answer read as above, all on
//                the asking thread (no thread crossed at all).
//     one hop  — the floor of a client that answers on the asking thread's run loop: the easy
//                handle with keep-alive on an IO thread of its own, which reads each answer into
//                models there and hands the result back through the run loop (the request is
//                handed over, the answer handed back). The provider's goal is measured on it.
//     client   — the bare HTTP client (HTTPRequestOperationManager::GET), no reading, beside
//                the keep-alive easy handle alone.
//   URL cache: the time a store of a 20 kB answer takes on the storing thread, written at once
//     or deferred to the cache's writer.
//
// The server runs in a child process (one epoll thread answering from memory), so the CPU time
// measured here (getrusage of this process, every thread) is the client's alone. Rounds of the
// two sides alternate; each figure is the best of the rounds (on a shared machine the other
// rounds measure the neighbours), and the ratios are given for the medians too. Printed:
// requests per second, CPU milliseconds per request and the ratios the request path is held to.
// Run: build/bench/bench_requests [rounds]. A smoke run (YV_BENCH_SMOKE=1) makes one round of
// 20 concurrent and 50 sequential requests and fails like a run when a request fails.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "TMCommon/TMModel/TMDataProvider.h"
#include "TMCommon/TMSerialization/TMSerializable.h"
#include "Yovenaiphone/data/YVDataProvider.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVCommentContainerObject.h"
#include "bench/support/BenchRun.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/HTTPRequestOperationManager.h"
#include "platform/net/NSURLCache.h"

namespace {

// ---- answers -------------------------------------------------------------------------------

std::string comment(int i) {
    const std::string id = std::to_string(330100 + i);
    return "<comment id=\"" + id +
           "\"><time>2025-03-18 23:01:15</time><user id=\"30555\"><level>4</level>"
           "<photo>http://127.0.0.1:18080/pic/u/30555.jpg</photo><nickname>爱吃龙井虾仁</nickname>"
           "<myself>false</myself></user><content>说得很详细，收藏了！第" +
           id + "条</content><thread id=\"9" + id +
           "\"><time>2025-03-18 23:10:44</time><user id=\"20417\"><nickname>老杭州</nickname>"
           "<level>9</level></user><content>不客气，玩得开心。</content></thread></comment>";
}

std::string commentAnswer(size_t atLeast) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>0</status><message></message>"
        "<millis>12</millis></result>";
    for (int i = 0; i == 0 || xml.size() < atLeast; ++i) xml += comment(i);
    return xml + "</yovena>";
}

std::string httpAnswer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: keep-alive\r\n\r\n" + body;
}

// ---- the server (child process) --------------------------------------------------------------

// Answers every request on a path containing "small" with the small answer, every other one
// with the large answer, keeping connections open. Ends when the parent goes away.
[[noreturn]] void serve(int listenFd, const std::string& large, const std::string& small) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const std::string largeReply = httpAnswer(large), smallReply = httpAnswer(small);
    int ep = epoll_create1(0);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listenFd;
    epoll_ctl(ep, EPOLL_CTL_ADD, listenFd, &ev);
    struct Conn {
        std::string in, out;
    };
    std::unordered_map<int, Conn> conns;
    std::vector<epoll_event> events(256);
    auto close_ = [&](int fd) {
        epoll_ctl(ep, EPOLL_CTL_DEL, fd, nullptr);
        ::close(fd);
        conns.erase(fd);
    };
    auto flush = [&](int fd, Conn& c) {
        while (!c.out.empty()) {
            ssize_t n = ::send(fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
            if (n <= 0) break;
            c.out.erase(0, static_cast<size_t>(n));
        }
        epoll_event e{};
        e.events = c.out.empty() ? uint32_t{EPOLLIN} : uint32_t{EPOLLIN | EPOLLOUT};
        e.data.fd = fd;
        epoll_ctl(ep, EPOLL_CTL_MOD, fd, &e);
    };
    for (;;) {
        int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), -1);
        for (int i = 0; i < n; ++i) {
            int fd = events[i].data.fd;
            if (fd == listenFd) {
                for (;;) {
                    int c = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (c < 0) break;
                    int one = 1;
                    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    epoll_event e{};
                    e.events = EPOLLIN;
                    e.data.fd = c;
                    epoll_ctl(ep, EPOLL_CTL_ADD, c, &e);
                    conns[c];
                }
                continue;
            }
            auto it = conns.find(fd);
            if (it == conns.end()) continue;
            Conn& c = it->second;
            if (events[i].events & EPOLLIN) {
                char buf[16384];
                bool closed = false;
                for (;;) {
                    ssize_t r = ::recv(fd, buf, sizeof buf, 0);
                    if (r > 0) {
                        c.in.append(buf, static_cast<size_t>(r));
                        continue;
                    }
                    closed = r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                    break;
                }
                size_t end;
                while ((end = c.in.find("\r\n\r\n")) != std::string::npos) {
                    const std::string line = c.in.substr(0, c.in.find("\r\n"));
                    c.out += line.find("small") != std::string::npos ? smallReply : largeReply;
                    c.in.erase(0, end + 4);
                }
                if (closed) {
                    close_(fd);
                    continue;
                }
            }
            flush(fd, c);
        }
    }
}

struct ServerProcess {
    pid_t pid = -1;
    int port = 0;

    ServerProcess(const std::string& large, const std::string& small) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4096) != 0) {
            std::perror("bench server");
            std::exit(1);
        }
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        pid = fork();
        if (pid == 0) serve(fd, large, small);
        ::close(fd);
    }
    ~ServerProcess() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port); }
};

// ---- measuring -----------------------------------------------------------------------------

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Round {
    double wall = 0, cpu = 0;
    int requests = 0, failures = 0;
};

template <class F>
Round measure(int requests, F&& run) {
    Round r;
    r.requests = requests;
    const double w0 = wallSeconds(), c0 = cpuSeconds();
    r.failures = run();
    r.wall = wallSeconds() - w0;
    r.cpu = cpuSeconds() - c0;
    return r;
}

struct Figures {
    double perSecond, cpuMs, latencyMs;
    int failures;
};

// The best round (`best`) or the median one of each figure.
Figures summarise(const std::vector<Round>& rounds, bool best) {
    std::vector<double> rate, cpu, latency;
    int failures = 0;
    for (const auto& r : rounds) {
        rate.push_back(r.requests / r.wall);
        cpu.push_back(r.cpu * 1000 / r.requests);
        latency.push_back(r.wall * 1000 / r.requests);
        failures += r.failures;
    }
    auto pick = [&](std::vector<double> v, bool highest) {
        std::sort(v.begin(), v.end());
        if (v.empty()) return 0.0;
        return best ? (highest ? v.back() : v.front()) : v[v.size() / 2];
    };
    return {pick(rate, true), pick(cpu, false), pick(latency, false), failures};
}

// ---- the baseline: libcurl and the XML reader on one thread --------------------------------

size_t collect(char* p, size_t size, size_t n, void* ud) {
    static_cast<std::string*>(ud)->append(p, size * n);
    return size * n;
}

// Reads one answer as the providers do; false when it cannot be read.
bool readComments(const std::string& body, const std::shared_ptr<yv::DateFormatter>& dates) {
    std::optional<NSError> error;
    auto object = TMReadAnswer(&YVCommentContainerObject::classInfo(), body, dates, error);
    auto comments = std::dynamic_pointer_cast<YVCommentContainerObject>(object);
    return !error && comments && !comments->comment.empty();
}

class CurlBaseline {
public:
    explicit CurlBaseline(std::string base) : base_(std::move(base)) {
        multi_ = curl_multi_init();
        single_ = curl_easy_init();
    }
    ~CurlBaseline() {
        for (CURL* e : easies_) curl_easy_cleanup(e);
        curl_easy_cleanup(single_);
        curl_multi_cleanup(multi_);
    }

    // `count` GETs at once through the multi handle; returns the failures.
    int concurrent(int count, uint64_t round) {
        while (easies_.size() < static_cast<size_t>(count)) easies_.push_back(curl_easy_init());
        std::vector<std::string> bodies(count), urls(count);
        for (int i = 0; i < count; ++i) {
            urls[i] = base_ + "/front/comments?answerid=" + std::to_string(round) + "&n=" + std::to_string(i);
            setUp(easies_[i], urls[i], bodies[i]);
            curl_easy_setopt(easies_[i], CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
            curl_multi_add_handle(multi_, easies_[i]);
        }
        int failures = 0, running = count;
        while (running > 0) {
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
                if (m->msg != CURLMSG_DONE) continue;
                void* priv = nullptr;
                curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &priv);
                const int i = static_cast<int>(reinterpret_cast<intptr_t>(priv));
                if (m->data.result != CURLE_OK || !readComments(bodies[i], dates_)) ++failures;
                curl_multi_remove_handle(multi_, m->easy_handle);
            }
            if (running > 0) curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        return failures;
    }

    // One GET on the keep-alive easy handle, read as above unless `read` is false; true on
    // success.
    bool sequential(const std::string& url, bool read = true) {
        std::string body;
        setUp(single_, url, body);
        return curl_easy_perform(single_) == CURLE_OK && (!read || readComments(body, dates_));
    }

private:
    static void setUp(CURL* e, const std::string& url, std::string& body) {
        curl_easy_setopt(e, CURLOPT_URL, url.c_str());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
    }

    std::string base_;
    CURLM* multi_;
    CURL* single_;
    std::vector<CURL*> easies_;
    // The providers' own formatter, as they read their answers.
    std::shared_ptr<yv::DateFormatter> dates_ = yv::DateFormatter::shared(YVDataProvider::kAnswerDateFormat);
};

// The one-hop floor: a keep-alive easy handle on an IO thread, each answer read into models
// there and its outcome handed back to the asking thread through the main run loop.
class OneHopClient {
public:
    OneHopClient() : io_([this] { run(); }) {}
    ~OneHopClient() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            stopping_ = true;
        }
        cv_.notify_one();
        io_.join();
    }

    // Hands the GET to the IO thread; `done` runs on the main thread with the outcome.
    void get(std::string url, std::function<void(bool)> done) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            jobs_.push_back({std::move(url), std::move(done)});
        }
        cv_.notify_one();
    }

private:
    struct Job {
        std::string url;
        std::function<void(bool)> done;
    };

    void run() {
        CURL* easy = curl_easy_init();
        auto dates = yv::DateFormatter::shared(YVDataProvider::kAnswerDateFormat);
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mu_);
                cv_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) break;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            std::string body;
            curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
            const bool ok = curl_easy_perform(easy) == CURLE_OK && readComments(body, dates);
            yv::RunLoop::main().post([done = std::move(job.done), ok] { done(ok); });
        }
        curl_easy_cleanup(easy);
    }

    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread io_;
};

int oneHopOneByOne(OneHopClient& client, const std::string& base, int count, uint64_t round) {
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        bool done = false;
        client.get(base + "/front/small?h=" + std::to_string(round) + "&n=" + std::to_string(i), [&](bool ok) {
            done = true;
            failures += ok ? 0 : 1;
        });
        if (!yv::RunLoop::main().runUntil([&] { return done; }, 30)) ++failures;
    }
    return failures;
}

// ---- the project's path ----------------------------------------------------------------------

class CountingDelegate : public TMDataProviderDelegate {
public:
    int results = 0, errors = 0;
    void modelDidFinishLoadWithResult(TMDataProvider*, const std::shared_ptr<TMSerializable>& result) override {
        auto c = std::dynamic_pointer_cast<YVCommentContainerObject>(result);
        if (c && !c->comment.empty())
            ++results;
        else
            ++errors;
    }
    void modelDidFinishLoadWithError(TMDataProvider*, const NSError&) override { ++errors; }
};

// Hands the reader a copy of each answer, so that it is read on the parse pool after delivery,
// as every answer was before small ones were read on the transfer loop.
class PoolReadProvider : public YVDataProvider {
public:
    using YVDataProvider::YVDataProvider;
    void parseXML(std::vector<uint8_t> bytes) override { YVDataProvider::parseXML(std::vector<uint8_t>(bytes)); }
};

template <class Provider = YVDataProvider>
int providersAtOnce(int count, uint64_t round, const char* uri) {
    auto delegate = std::make_shared<CountingDelegate>();
    std::vector<std::shared_ptr<YVDataProvider>> providers;
    providers.reserve(count);
    for (int i = 0; i < count; ++i) {
        TMParams params{{"answerid", std::to_string(round)}, {"n", std::to_string(i)}};
        providers.push_back(std::make_shared<Provider>(uri, params, &YVCommentContainerObject::classInfo()));
        providers.back()->setDelegate(delegate);
        providers.back()->startRefresh();
    }
    if (!yv::RunLoop::main().runUntil([&] { return delegate->results + delegate->errors == count; }, 120)) {
        std::fprintf(stderr, "answers did not arrive within 120 seconds\n");
        std::exit(1);
    }
    return delegate->errors;
}

template <class Provider = YVDataProvider>
int providersOneByOne(int count, uint64_t round) {
    int failures = 0;
    for (int i = 0; i < count; ++i) failures += providersAtOnce<Provider>(1, round * 100000 + i, "small");
    return failures;
}

int clientOneByOne(const std::string& base, int count, uint64_t round) {
    int failures = 0;
    auto manager = HTTPRequestOperationManager::manager();
    for (int i = 0; i < count; ++i) {
        bool done = false;
        manager->GET(
            base + "/front/small?r=" + std::to_string(round) + "&n=" + std::to_string(i), {},
            [&](const std::shared_ptr<HTTPRequestOperation>&, const std::vector<uint8_t>&) { done = true; },
            [&](const std::shared_ptr<HTTPRequestOperation>&, const NSError&) {
                done = true;
                ++failures;
            });
        yv::RunLoop::main().runUntil([&] { return done; }, 30);
    }
    return failures;
}

// The URL cache's cost on the thread that stores: every GET answer with a body is stored.
void measureURLCacheStores(const std::string& answer) {
    constexpr int kStores = 500;
    NSCachedURLResponse cached;
    cached.response.statusCode = 200;
    cached.response.allHeaderFields.add("Content-Type", "text/xml");
    cached.data.assign(answer.begin(), answer.end());
    NSURLCache cache(512 * 1024, 100 * 1024 * 1024, "BenchCache");
    auto timeStores = [&](const char* tag, bool deferred) {
        const double w0 = wallSeconds();
        for (int i = 0; i < kStores; ++i) {
            NSURLRequest request("http://h/" + std::string(tag) + "/" + std::to_string(i));
            if (deferred)
                cache.storeCachedResponseDeferred(cached, request);
            else
                cache.storeCachedResponse(cached, request);
        }
        const double stored = wallSeconds() - w0;
        cache.flush();
        return std::make_pair(stored * 1e6 / kStores, (wallSeconds() - w0) * 1e6 / kStores);
    };
    const auto sync = timeStores("sync", false), deferred = timeStores("deferred", true);
    std::printf(
        "URL cache, %d answers of %zu bytes: %.1f us per store written at once; deferred %.1f us per "
        "store on the storing thread, %.1f us per answer with the batched writes\n",
        kStores, answer.size(), sync.first, deferred.first, deferred.second);
}

void print(const char* what, const Figures& f) {
    std::printf("  %-28s %9.0f req/s  %8.3f ms CPU/req  %8.3f ms/req  failures %d\n", what, f.perSecond, f.cpuMs,
                f.latencyMs, f.failures);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : benchrun::unlessSmoke(5, 1);
    // For profiling one path alone: "project-concurrent", "project-sequential", "client-sequential" or
    // "one-hop-sequential".
    const std::string only = argc > 2 ? argv[2] : "";
    const int kConcurrent = benchrun::unlessSmoke(200, 20), kSequential = benchrun::unlessSmoke(1000, 50);
    const std::string large = commentAnswer(20 * 1000), small = commentAnswer(1);
    ServerProcess server(large, small);  // forked before any thread exists

    curl_global_init(CURL_GLOBAL_DEFAULT);
    yv::RunLoop::main().adoptCurrentThreadAsMain();
    yv::Sandbox::setHome(yv::Sandbox::makeTemporaryFolder("yv-bench"));
    YVRegisterAllModels();
    yv::AppConfig::shared().apiServer = server.baseURL();
    YVSetupRequestLayer();
    YVStatisticsManager::defaultManager()->ensureDeviceIdentifier();
    CurlBaseline baseline(server.baseURL());
    OneHopClient oneHop;

    std::printf("answers: %zu bytes (concurrent), %zu bytes (sequential); best of %d rounds\n", large.size(),
                small.size(), rounds);

    if (only == "project-concurrent" || only == "project-sequential" || only == "client-sequential" ||
        only == "one-hop-sequential") {
        for (int r = 1; r <= rounds; ++r) {
            if (only == "one-hop-sequential")
                oneHopOneByOne(oneHop, server.baseURL(), kSequential, r);
            else if (only == "project-concurrent")
                providersAtOnce(kConcurrent, r, "comments");
            else if (only == "project-sequential")
                providersOneByOne(kSequential, r);
            else
                clientOneByOne(server.baseURL(), kSequential, r);
        }
        yv::waitForBackgroundWork();
        return 0;
    }
    // Warm up both sides (connections, caches, lazily made singletons).
    baseline.concurrent(kConcurrent, 0);
    providersAtOnce(kConcurrent, 0, "comments");
    baseline.sequential(server.baseURL() + "/front/small");
    oneHopOneByOne(oneHop, server.baseURL(), 10, 0);
    providersOneByOne(10, 0);

    std::vector<Round> baseC, projC, baseS, hopS, projS, poolS, plainS, clientS;
    for (int r = 1; r <= rounds; ++r) {
        baseC.push_back(measure(kConcurrent, [&] { return baseline.concurrent(kConcurrent, r); }));
        projC.push_back(measure(kConcurrent, [&] { return providersAtOnce(kConcurrent, r, "comments"); }));
        baseS.push_back(measure(kSequential, [&] {
            int failures = 0;
            for (int i = 0; i < kSequential; ++i)
                failures += !baseline.sequential(server.baseURL() + "/front/small?r=" + std::to_string(r) +
                                                 "&n=" + std::to_string(i));
            return failures;
        }));
        hopS.push_back(measure(kSequential, [&] { return oneHopOneByOne(oneHop, server.baseURL(), kSequential, r); }));
        projS.push_back(measure(kSequential, [&] { return providersOneByOne(kSequential, r); }));
        poolS.push_back(
            measure(kSequential, [&] { return providersOneByOne<PoolReadProvider>(kSequential, r + 1000); }));
        plainS.push_back(measure(kSequential, [&] {
            int failures = 0;
            for (int i = 0; i < kSequential; ++i)
                failures += !baseline.sequential(
                    server.baseURL() + "/front/small?p=" + std::to_string(r) + "&n=" + std::to_string(i), false);
            return failures;
        }));
        clientS.push_back(measure(kSequential, [&] { return clientOneByOne(server.baseURL(), kSequential, r); }));
    }
    yv::waitForBackgroundWork();

    const Figures bc = summarise(baseC, true), pc = summarise(projC, true), bs = summarise(baseS, true),
                  ps = summarise(projS, true), pls = summarise(plainS, true), cs = summarise(clientS, true),
                  pps = summarise(poolS, true), hs = summarise(hopS, true);
    std::printf("%d concurrent GETs of %zu bytes, read into models:\n", kConcurrent, large.size());
    print("baseline (multi + reader)", bc);
    print("YVDataProvider", pc);
    std::printf("%d sequential small GETs:\n", kSequential);
    print("baseline (keep-alive + reader)", bs);
    print("one hop (IO thread + reader)", hs);
    print("YVDataProvider", ps);
    print("YVDataProvider, pool reading", pps);
    print("baseline (keep-alive alone)", pls);
    print("HTTP client alone", cs);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("peak RSS %.1f MiB\n", static_cast<double>(u.ru_maxrss) / 1024.0);
    measureURLCacheStores(large);

    auto ratios = [&](const char* which, bool best) {
        const Figures bc = summarise(baseC, best), pc = summarise(projC, best), bs = summarise(baseS, best),
                      ps = summarise(projS, best), pls = summarise(plainS, best), cs = summarise(clientS, best),
                      pps = summarise(poolS, best), hs = summarise(hopS, best);
        std::printf(
            "ratios (%s): concurrent throughput %.2fx (goal >= 0.90), CPU per request %.2fx (goal <= 1.50); "
            "sequential latency through YVDataProvider %.2fx the one-hop client (goal <= 1.25), %.2fx the "
            "keep-alive handle on the asking thread (%.2fx reading on the pool); HTTP client alone %.2fx the "
            "keep-alive handle alone\n",
            which, pc.perSecond / bc.perSecond, pc.cpuMs / bc.cpuMs, ps.latencyMs / hs.latencyMs,
            ps.latencyMs / bs.latencyMs, pps.latencyMs / bs.latencyMs, cs.latencyMs / pls.latencyMs);
    };
    ratios("best rounds", true);
    ratios("median rounds", false);
    return pc.failures + bc.failures + ps.failures + bs.failures + pls.failures + cs.failures + pps.failures +
                       hs.failures ==
                   0
               ? 0
               : 1;
}
