#include "platform/net/HTTPTransferLoop.h"

#include <curl/curl.h>

#include <csignal>

namespace {
// Idle easy handles kept for reuse; more are cleaned up.
constexpr size_t kIdleEasyHandles = 64;
}  // namespace

yv::HTTPTransferLoop& yv::HTTPTransferLoop::shared() {
    // Made on first use and never destroyed: transfers may still end while statics go away.
    static HTTPTransferLoop* loop = new HTTPTransferLoop();
    return *loop;
}

yv::HTTPTransferLoop::HTTPTransferLoop() {
    std::signal(SIGPIPE, SIG_IGN);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The multi handle keeps up to four connections per transfer running at once (libcurl's
    // default), so a burst of requests finds its connections again.
    multi_ = curl_multi_init();
    // The multi handle already shares connections and the DNS cache among its easy handles; the
    // share handle adds TLS sessions (and keeps DNS entries when handles are replaced). It is
    // used on the loop's thread only, so it needs no lock callbacks.
    share_ = curl_share_init();
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    thread_ = std::thread([this] { run(); });
    thread_.detach();
}

void yv::HTTPTransferLoop::add(std::shared_ptr<Transfer> transfer) {
    {
        std::lock_guard lk(mu_);
        incoming_.push_back(std::move(transfer));
    }
    curl_multi_wakeup(multi_);
}

void yv::HTTPTransferLoop::cancelled() {
    cancelRequested_.store(true);
    curl_multi_wakeup(multi_);
}

CURL* yv::HTTPTransferLoop::takeEasy() {
    if (idleEasy_.empty()) return curl_easy_init();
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
    if (inMulti) curl_multi_remove_handle(multi_, easy);
    // A reset handle keeps nothing of the transfer (its header list, form or buffers may go now).
    curl_easy_reset(easy);
    if (idleEasy_.size() < kIdleEasyHandles)
        idleEasy_.push_back(easy);
    else
        curl_easy_cleanup(easy);
    if (transfer) transfer->ended();
}

void yv::HTTPTransferLoop::beginIncoming() {
    std::vector<std::shared_ptr<Transfer>> incoming;
    {
        std::lock_guard lk(mu_);
        incoming.swap(incoming_);
    }
    for (auto& transfer : incoming) {
        CURL* easy = takeEasy();
        if (!easy) {
            transfer->ended();
            continue;
        }
        active_.emplace(easy, transfer);
        if (transfer->isCancelled() || !transfer->begin(easy)) {
            end(easy, false);
            continue;
        }
        curl_easy_setopt(easy, CURLOPT_SHARE, share_);
        if (curl_multi_add_handle(multi_, easy) != CURLM_OK) end(easy, false);
    }
}

void yv::HTTPTransferLoop::dropCancelled() {
    if (!cancelRequested_.exchange(false)) return;
    std::vector<CURL*> cancelled;
    for (const auto& [easy, transfer] : active_)
        if (transfer->isCancelled()) cancelled.push_back(easy);
    for (CURL* easy : cancelled) end(easy, true);
}

void yv::HTTPTransferLoop::finishDone() {
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        CURL* easy = m->easy_handle;
        const CURLcode result = m->data.result;
        auto it = active_.find(easy);
        if (it == active_.end()) continue;
        std::shared_ptr<Transfer> transfer = it->second;
        // The handle leaves the multi handle before it is set up again: curl applies new
        // options (URL, method, body) only to a handle added anew.
        curl_multi_remove_handle(multi_, easy);
        bool again = !transfer->isCancelled() && transfer->exchangeEnded(easy, result);
        if (again) {
            curl_easy_setopt(easy, CURLOPT_SHARE, share_);
            again = curl_multi_add_handle(multi_, easy) == CURLM_OK;
        }
        if (!again) end(easy, false);
    }
}

void yv::HTTPTransferLoop::run() {
    for (;;) {
        beginIncoming();
        dropCancelled();
        int running = 0;
        curl_multi_perform(multi_, &running);
        finishDone();
        // Work that arrived meanwhile is begun before waiting; otherwise wait for traffic, a
        // curl timer, a new transfer or a cancel (curl_multi_wakeup).
        {
            std::lock_guard lk(mu_);
            if (!incoming_.empty()) continue;
        }
        if (cancelRequested_.load()) continue;
        curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
}
