#include "KZSpeechRecognizer/KZRequestQueue.h"

#include <algorithm>

#include "KZSpeechRecognizer/KZRecognizeHttpRequest.h"

struct KZRequestQueue::Tracked {
    mutable std::mutex mu;
    std::vector<std::shared_ptr<KZRecognizeHttpRequest>> requests;
};

KZRequestQueue::KZRequestQueue()
    : queue_("com.kazel.KZSpeechRecognizer.requests"), tracked_(std::make_shared<Tracked>()) {}

void KZRequestQueue::addOperation(const std::shared_ptr<KZRecognizeHttpRequest>& request) {
    if (!request) return;
    {
        std::lock_guard lk(tracked_->mu);
        tracked_->requests.push_back(request);
    }
    queue_.async([tracked = tracked_, request] {
        request->run();
        std::lock_guard lk(tracked->mu);
        auto& r = tracked->requests;
        r.erase(std::remove(r.begin(), r.end(), request), r.end());
    });
}

void KZRequestQueue::cancelAllOperations() {
    std::vector<std::shared_ptr<KZRecognizeHttpRequest>> requests;
    {
        std::lock_guard lk(tracked_->mu);
        requests = tracked_->requests;
    }
    for (auto& r : requests) r->cancel();
}

size_t KZRequestQueue::operationCount() const {
    std::lock_guard lk(tracked_->mu);
    return tracked_->requests.size();
}
