#pragma once
// The one libcurl loop of the HTTP client: a thread of its own drives one curl multi handle,
// so every request shares its connections (keep-alive), its DNS cache and, through a curl share
// handle, its TLS sessions; easy handles are reused. Nothing else of the client blocks.
//
// A transfer is handed in from any thread and then lives on the loop's thread: every call of
// the Transfer interface comes from there, one at a time, and must not block for long.
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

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
        // An exchange ended with this CURLcode. True when `easy` was set up for another one (a
        // redirect); false when the transfer is over.
        virtual bool exchangeEnded(CURL* easy, int curlCode) = 0;
        virtual bool isCancelled() const = 0;
        // The last call, also for a cancelled transfer; `easy` has been reset and let go.
        virtual void ended() = 0;
    };

    static HTTPTransferLoop& shared();

    // Thread-safe; the loop begins the transfer at its next turn.
    void add(std::shared_ptr<Transfer> transfer);
    // A transfer was cancelled: the loop drops every cancelled transfer at once.
    void cancelled();

    HTTPTransferLoop(const HTTPTransferLoop&) = delete;
    HTTPTransferLoop& operator=(const HTTPTransferLoop&) = delete;

private:
    HTTPTransferLoop();
    ~HTTPTransferLoop() = delete;  // lives for the whole process
    void run();
    void beginIncoming();
    void dropCancelled();
    void finishDone();
    CURL* takeEasy();
    // Takes the easy handle out of the multi handle, resets it for reuse and ends the transfer.
    void end(CURL* easy, bool inMulti);

    CURLM* multi_ = nullptr;
    CURLSH* share_ = nullptr;
    std::mutex mu_;
    std::vector<std::shared_ptr<Transfer>> incoming_;
    std::atomic<bool> cancelRequested_{false};
    // Loop thread only.
    std::unordered_map<CURL*, std::shared_ptr<Transfer>> active_;
    std::vector<CURL*> idleEasy_;
    std::thread thread_;
};

}  // namespace yv
