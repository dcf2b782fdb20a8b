#pragma once
// The one libcurl loop of the HTTP client: one curl multi handle drives every request of the
// process, so every request shares its connections (keep-alive), its DNS cache and, through a
// curl share handle, its TLS sessions; easy handles are reused. Nothing else of the client blocks.
//
// The loop has a thread of its own, which waits (epoll) for the transfers' sockets and curl's
// timer and does everything that follows from them: reading answers, finishing exchanges,
// following redirects. A thread that hands a transfer in while the loop's thread is waiting
// begins it itself (the request is written before add() returns, and the answer wakes the loop's
// thread directly); otherwise the loop's thread begins it at its next turn.
//
// Transfer calls: one at a time, from whichever thread drives the loop at that moment (the
// loop's own thread, or a thread beginning its transfer in add()). exchangeEnded() and ended()
// come from the loop's thread only. None of them may block for long.
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Locked.h"
#include "platform/net/CurlSocketWatch.h"

typedef void CURL;  // as curl/curl.h declares it, so this header need not include curl
typedef void CURLM;
typedef void CURLSH;

namespace yv {

class HTTPTransferLoop {
public:
    class Transfer {
    public:
        virtual ~Transfer() = default;
        // Sets `easy` (fresh or reset) up for the first exchange; false when the transfer ended
        // without one (an answer from the cache, a bad URL, cancelled before it began).
        virtual bool begin(CURL* easy) = 0;
        // False when begin() may end the transfer with an answer (one from the cache): such a
        // transfer is begun on the loop's thread, where answers are read, never on the thread
        // that hands it in.
        virtual bool mayBeginOnAnyThread() const { return true; }
        // An exchange ended with this CURLcode. True when `easy` was set up for another one (a
        // redirect); false when the transfer is over.
        virtual bool exchangeEnded(CURL* easy, int curlCode) = 0;
        virtual bool isCancelled() const = 0;
        // The last call, also for a cancelled transfer; `easy` has been reset and let go.
        virtual void ended() = 0;
    };

    static HTTPTransferLoop& shared();

    // Thread-safe. Begins the transfer on the calling thread when the loop's thread is waiting
    // (and the transfer allows it), otherwise at the loop's next turn.
    void add(std::shared_ptr<Transfer> transfer);
    // A transfer was cancelled: the loop drops every cancelled transfer at once.
    void cancelled();

    HTTPTransferLoop(const HTTPTransferLoop&) = delete;
    HTTPTransferLoop& operator=(const HTTPTransferLoop&) = delete;

private:
    HTTPTransferLoop();
    ~HTTPTransferLoop() = delete;  // lives for the whole process
    void run();
    // The process's end: the loop's thread leaves after the turn it is at, and is joined.
    static void stopAtExit();
    void setUpCurl();
    // The loop thread's work after a wait: begins what came in, drops what was cancelled and
    // finishes what is done, until nothing is left to do (`driveMu_` held).
    void settle();
    // Begins one transfer; true when its handle went into the multi handle (`driveMu_` held).
    bool beginOne(std::shared_ptr<Transfer> transfer);
    bool beginIncoming();
    void dropCancelled();
    // True when a handle went back into the multi handle (a redirect).
    bool finishDone();
    // Lets curl act on every handle whose time has come (new ones among them); returns the
    // number of handles still running.
    size_t kick();
    CURL* takeEasy();
    // Takes the easy handle out of the multi handle, resets it for reuse and leaves the transfer
    // to be ended.
    void end(CURL* easy, bool inMulti);
    void wake();
    // curl's socket callbacks (the multi handle's socket callback, and each handle's open- and
    // close-socket callbacks), defined where curl's types are known.
    struct CurlCallbacks;
    // Sets a handle up for the multi handle: the share handle and the socket callbacks.
    void setUpHandle(CURL* easy);
    // Sets the timer to curl's next due time (`driveMu_` held).
    void armTimer();

    CURLM* multi_ = nullptr;
    CURLSH* share_ = nullptr;
    // epoll set of the transfers' sockets, curl's next due time (a timerfd) and the wake-up
    // eventfd.
    // The callbacks change it while the loop's thread may wait on it (epoll allows that), so a
    // request begun on another thread is answered on the loop's thread without waking it first.
    const int epoll_;
    int timerFd_ = -1;
    int wakeFd_ = -1;
    using Transfers = std::vector<std::shared_ptr<Transfer>>;
    yv::Locked<Transfers> incoming_;
    std::atomic<bool> cancelRequested_{false};
    std::atomic<bool> stopping_{false};
    // Set once the loop's thread has set libcurl up; until then every transfer waits for it in
    // the incoming list.
    std::atomic<bool> curlReady_{false};
    // Held by the thread driving the loop; everything below belongs to it.
    std::mutex driveMu_;
    std::unordered_map<CURL*, std::shared_ptr<Transfer>> active_;
    size_t inMulti_ = 0;  // easy handles in the multi handle
    // Transfers that are over, for the loop's thread to end (ended()) once it lets go of the loop.
    std::vector<std::shared_ptr<Transfer>> ended_;
    std::vector<CURL*> idleEasy_;
    // The sockets curl asked to have watched, in `epoll_`.
    CurlSocketWatch sockets_{epoll_};
    // The loop's thread ("yv-http"), joined at the process's end.
    std::thread thread_;
};

}  // namespace yv
