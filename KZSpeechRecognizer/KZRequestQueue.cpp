/*
 * Pairs a serial queue with a locked list of unfinished requests: adding a request lists it, then
 * posts a block that runs it and unlists it, so cancelling reaches the waiting requests as well as
 * the running one.
 */
#include "KZSpeechRecognizer/KZRequestQueue.h"

#include <algorithm>

#include "KZSpeechRecognizer/KZRecognizeHttpRequest.h"
#include "platform/foundation/Locked.h"

// The requests added and not yet finished (the queue's thread takes them out).
struct KZRequestQueue::Tracked : yv::Locked<std::vector<std::shared_ptr<KZRecognizeHttpRequest>>> {};
using KZTrackedRequests = std::vector<std::shared_ptr<KZRecognizeHttpRequest>>;

KZRequestQueue::KZRequestQueue()
    : queue_("com.kazel.KZSpeechRecognizer.requests"), tracked_(std::make_shared<Tracked>()) {}

void KZRequestQueue::addOperation(const std::shared_ptr<KZRecognizeHttpRequest>& request) {
    if (!request) return;
    // Listed before the block is posted, so the erase on the queue's thread cannot run ahead of
    // it.
    tracked_->withLocked([&](KZTrackedRequests& r) { r.push_back(request); });
    queue_.async([tracked = tracked_, request] {
        request->run();
        tracked->withLocked([&](KZTrackedRequests& r) { r.erase(std::remove(r.begin(), r.end(), request), r.end()); });
    });
}

void KZRequestQueue::cancelAllOperations() {
    // Copied out so that cancel() runs without the lock and finished requests can still be
    // unlisted.
    const auto requests = tracked_->withLocked([](const KZTrackedRequests& r) { return r; });
    for (auto& r : requests) r->cancel();
}

size_t KZRequestQueue::operationCount() const {
    return tracked_->withLocked([](const KZTrackedRequests& r) { return r.size(); });
}
