#include "platform/net/HTTPTransferLoop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/foundation/Threads.h"
#include "platform/net/NetLibraries.h"

namespace {
// Idle easy handles kept for reuse; more are cleaned up.
constexpr size_t kIdleEasyHandles = 64;

// The thread drives the loop now (holds its drive lock): a transfer it hands in meanwhile (an
// operation queue starting its next one from ended()) waits in the incoming list instead of
// taking the lock again.
thread_local bool tDrivingTransferLoop = false;

struct DrivingTransferLoop {
    DrivingTransferLoop() { tDrivingTransferLoop = true; }
    ~DrivingTransferLoop() { tDrivingTransferLoop = false; }
    DrivingTransferLoop(const DrivingTransferLoop&) = delete;
    DrivingTransferLoop& operator=(const DrivingTransferLoop&) = delete;
};
}  // namespace

yv::HTTPTransferLoop& yv::HTTPTransferLoop::shared() {
    // Made on first use and never destroyed: transfers may still end while statics go away.
    static HTTPTransferLoop* loop = new HTTPTransferLoop();
    return *loop;
}

// The epoll set is made first: the socket watch (declared after it) holds it.
yv::HTTPTransferLoop::HTTPTransferLoop() : epoll_(epoll_create1(EPOLL_CLOEXEC)) {
    std::signal(SIGPIPE, SIG_IGN);
    timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    for (int fd : {timerFd_, wakeFd_}) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
    }
    // libcurl is set up on the loop's own thread: the thread making the first request (the main
    // thread at launch) does not wait for the library to load, its transfer waits in the
    // incoming list instead.
    thread_ = yv::startThread("yv-http", [this] { run(); });
}

void yv::HTTPTransferLoop::stopAtExit() {
    auto& loop = shared();
    loop.stopping_ = true;
    loop.wake();
    if (loop.thread_.joinable() && loop.thread_.get_id() != std::this_thread::get_id()) loop.thread_.join();
}

struct yv::HTTPTransferLoop::CurlCallbacks {
    static int onSocket(CURL*, curl_socket_t socket, int what, void* loop, void*) {
        auto& sockets = static_cast<HTTPTransferLoop*>(loop)->sockets_;
        if (what == CURL_POLL_REMOVE)
            sockets.unwatch(socket);
        else
            sockets.watch(socket, ((what & CURL_POLL_IN) ? uint32_t{EPOLLIN} : 0u) |
                                      ((what & CURL_POLL_OUT) ? uint32_t{EPOLLOUT} : 0u));
        return 0;
    }

    // Every socket of curl's connections is opened here, so the watch learns each number curl
    // takes (CurlSocketWatch.cpp says why).
    static curl_socket_t onOpenSocket(void* loop, curlsocktype, curl_sockaddr* address) {
        const int socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (socket < 0) return CURL_SOCKET_BAD;
        static_cast<HTTPTransferLoop*>(loop)->sockets_.opened(socket);
        return socket;
    }

    // Every socket curl closes through this callback leaves the epoll set first.
    static int onCloseSocket(void* loop, curl_socket_t socket) {
        static_cast<HTTPTransferLoop*>(loop)->sockets_.unwatch(socket);
        return ::close(socket);
    }
};

void yv::HTTPTransferLoop::setUpCurl() {
    std::lock_guard drive(driveMu_);
    const auto& curl = yv::curlLibrary();
    // The multi handle keeps up to four connections per transfer running at once (libcurl's
    // default), so a burst of requests finds its connections again.
    multi_ = curl.curl_multi_init();
    curl.curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlCallbacks::onSocket);
    curl.curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    // The multi handle already shares connections and the DNS cache among its easy handles; the
    // share handle adds TLS sessions (and keeps DNS entries when handles are replaced). Only the
    // thread driving the loop uses it, one at a time, so it needs no lock callbacks.
    share_ = curl.curl_share_init();
    curl.curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl.curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curlReady_.store(true);
}

void yv::HTTPTransferLoop::setUpHandle(CURL* easy) {
    auto& curl = yv::curlLibrary();
    curl.curl_easy_setopt(easy, CURLOPT_SHARE, share_);
    curl.curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &CurlCallbacks::onOpenSocket);
    curl.curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
    curl.curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &CurlCallbacks::onCloseSocket);
    curl.curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
}

void yv::HTTPTransferLoop::armTimer() {
    // Set from curl's own due time after each turn rather than from its timer callback: a new
    // handle asks for "at once" in the callback, which would wake the loop's thread only to
    // find the handle begun already by the thread that added it.
    long timeoutMs = -1;
    yv::curlLibrary().curl_multi_timeout(multi_, &timeoutMs);
    itimerspec due{};
    if (timeoutMs == 0) {
        due.it_value.tv_nsec = 1;  // a zero value would disarm the timer
    } else if (timeoutMs > 0) {
        due.it_value.tv_sec = timeoutMs / 1000;
        due.it_value.tv_nsec = (timeoutMs % 1000) * 1000000L;
    }
    timerfd_settime(timerFd_, 0, &due, nullptr);
}

void yv::HTTPTransferLoop::wake() {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void yv::HTTPTransferLoop::add(std::shared_ptr<Transfer> transfer) {
    if (!tDrivingTransferLoop && transfer->mayBeginOnAnyThread() && curlReady_.load()) {
        std::unique_lock drive(driveMu_, std::try_to_lock);
        if (drive.owns_lock()) {
            // The loop's thread is waiting: the request goes out from here at once, and its
            // answer wakes the loop's thread, which would otherwise be woken first to send it.
            bool wakeLoop = false;
            {
                DrivingTransferLoop driving;
                // What finished in that step (a refused connection) or came in meanwhile is the
                // loop thread's: answers are read there, never on the thread handing work in.
                if (beginOne(std::move(transfer))) wakeLoop = kick() < inMulti_;
                wakeLoop = wakeLoop || cancelRequested_.load() || !ended_.empty();
                armTimer();
            }
            wakeLoop = wakeLoop || std::as_const(incoming_).withLocked([](const Transfers& in) { return !in.empty(); });
            drive.unlock();
            if (wakeLoop) wake();
            return;
        }
    }
    incoming_.withLocked([&](Transfers& in) { in.push_back(std::move(transfer)); });
    // The driving thread looks at the incoming list before it lets go of the loop.
    if (!tDrivingTransferLoop) wake();
}

void yv::HTTPTransferLoop::cancelled() {
    cancelRequested_.store(true);
    wake();
}

CURL* yv::HTTPTransferLoop::takeEasy() {
    if (idleEasy_.empty()) return yv::curlLibrary().curl_easy_init();
    CURL* easy = idleEasy_.back();
    idleEasy_.pop_back();
    return easy;
}

void yv::HTTPTransferLoop::end(CURL* easy, bool inMulti) {
    auto it = active_.find(easy);
    std::shared_ptr<Transfer> transfer;
    if (it != active_.end()) {
        transfer = std::move(it->second);
        active_.erase(it);
    }
    if (inMulti) {
        yv::curlLibrary().curl_multi_remove_handle(multi_, easy);
        --inMulti_;
    }
    // A reset handle keeps nothing of the transfer (its header list, form or buffers may go now).
    yv::curlLibrary().curl_easy_reset(easy);
    if (idleEasy_.size() < kIdleEasyHandles)
        idleEasy_.push_back(easy);
    else
        yv::curlLibrary().curl_easy_cleanup(easy);
    if (transfer) ended_.push_back(std::move(transfer));
}

bool yv::HTTPTransferLoop::beginOne(std::shared_ptr<Transfer> transfer) {
    CURL* easy = takeEasy();
    if (!easy) {
        ended_.push_back(std::move(transfer));
        return false;
    }
    Transfer* t = transfer.get();
    active_.emplace(easy, std::move(transfer));
    if (t->isCancelled() || !t->begin(easy)) {
        end(easy, false);
        return false;
    }
    setUpHandle(easy);
    if (yv::curlLibrary().curl_multi_add_handle(multi_, easy) != CURLM_OK) {
        end(easy, false);
        return false;
    }
    ++inMulti_;
    return true;
}

bool yv::HTTPTransferLoop::beginIncoming() {
    Transfers incoming = incoming_.withLocked([](Transfers& in) { return std::exchange(in, {}); });
    bool added = false;
    for (auto& transfer : incoming) added = beginOne(std::move(transfer)) || added;
    return added;
}

void yv::HTTPTransferLoop::dropCancelled() {
    if (!cancelRequested_.exchange(false)) return;
    std::vector<CURL*> cancelled;
    for (const auto& [easy, transfer] : active_)
        if (transfer->isCancelled()) cancelled.push_back(easy);
    for (CURL* easy : cancelled) end(easy, true);
}

bool yv::HTTPTransferLoop::finishDone() {
    bool readded = false;
    int left = 0;
    while (CURLMsg* m = yv::curlLibrary().curl_multi_info_read(multi_, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        CURL* easy = m->easy_handle;
        const CURLcode result = m->data.result;
        auto it = active_.find(easy);
        if (it == active_.end()) continue;
        std::shared_ptr<Transfer> transfer = it->second;
        // The handle leaves the multi handle before it is set up again: curl applies new
        // options (URL, method, body) only to a handle added anew.
        yv::curlLibrary().curl_multi_remove_handle(multi_, easy);
        --inMulti_;
        bool again = !transfer->isCancelled() && transfer->exchangeEnded(easy, result);
        if (again) {
            setUpHandle(easy);
            again = yv::curlLibrary().curl_multi_add_handle(multi_, easy) == CURLM_OK;
            if (again) ++inMulti_;
        }
        if (!again) end(easy, false);
        readded = readded || again;
    }
    return readded;
}

size_t yv::HTTPTransferLoop::kick() {
    int running = 0;
    yv::curlLibrary().curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
    return static_cast<size_t>(running > 0 ? running : 0);
}

void yv::HTTPTransferLoop::settle() {
    for (;;) {
        bool added = beginIncoming();
        dropCancelled();
        added = finishDone() || added;
        // New handles are started now rather than at the timer's next turn; what that step
        // finished is collected in the next pass.
        if (added) {
            kick();
            continue;
        }
        const bool nothingIncoming =
            std::as_const(incoming_).withLocked([](const Transfers& in) { return in.empty(); });
        if (nothingIncoming && !cancelRequested_.load()) return;
    }
}

void yv::HTTPTransferLoop::run() {
    constexpr int kMaxEvents = 64;
    epoll_event events[kMaxEvents];
    std::vector<std::shared_ptr<Transfer>> over;
    setUpCurl();
    // The cookie store's public suffix list comes with the first answers: loaded here too, while
    // nothing is in flight yet.
    yv::pslLibrary();
    // Registered once the libraries are loaded, so that it runs before they tear their state
    // down: the loop never drives libcurl while it goes.
    std::atexit(stopAtExit);
    for (;;) {
        // Waits without the drive lock, so that another thread may begin a transfer meanwhile
        // (its socket joins this very wait).
        const int n = epoll_wait(epoll_, events, kMaxEvents, -1);
        if (stopping_) return;
        if (n < 0) continue;  // interrupted
        {
            std::lock_guard drive(driveMu_);
            DrivingTransferLoop driving;
            bool timedOut = false;
            for (int i = 0; i < n; ++i) {
                const int fd = events[i].data.fd;
                if (fd == wakeFd_ || fd == timerFd_) {
                    uint64_t count;
                    [[maybe_unused]] ssize_t r = ::read(fd, &count, sizeof count);
                    timedOut = timedOut || fd == timerFd_;
                    continue;
                }
                const uint32_t e = events[i].events;
                const int mask = ((e & EPOLLIN) ? CURL_CSELECT_IN : 0) | ((e & EPOLLOUT) ? CURL_CSELECT_OUT : 0) |
                                 ((e & (EPOLLERR | EPOLLHUP)) ? CURL_CSELECT_ERR : 0);
                int running = 0;
                // A socket another thread closed and opened again since the wait returned is just
                // found not ready.
                yv::curlLibrary().curl_multi_socket_action(multi_, fd, mask, &running);
            }
            if (timedOut) kick();
            settle();
            armTimer();
            over.swap(ended_);
        }
        // Ended (outcomes posted, queues going on) once the loop is let go: the main thread,
        // woken by an outcome, finds the loop free to begin its next request itself, and a
        // queue's next operation is begun from here the same way.
        for (auto& transfer : over) transfer->ended();
        over.clear();
    }
}
