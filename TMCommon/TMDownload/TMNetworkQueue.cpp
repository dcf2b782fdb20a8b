/*
 * Keeps the list of requests that were added and have not yet ended, and starts them through
 * runInQueue, either on adding or when go() lifts the pause. The transfers themselves go to
 * transfers_, whose limit decides how many run together; requests_ has no limit, so with 40
 * uncached requests all 40 are listed while at most 30 transfer. A request reports back through
 * requestDidEnd, which takes it off the list.
 */
#include "TMCommon/TMDownload/TMNetworkQueue.h"

#include <algorithm>

#include "TMCommon/TMDownload/TMURLRequest.h"
#include "platform/net/OperationQueue.h"

namespace {
std::shared_ptr<TMNetworkQueue>& globalSlot() {
    static auto* s = new std::shared_ptr<TMNetworkQueue>();
    return *s;
}
}  // namespace

std::shared_ptr<TMNetworkQueue> TMNetworkQueue::getGlobalQueue() {
    auto& slot = globalSlot();
    if (!slot) {
        slot = std::make_shared<TMNetworkQueue>();
        slot->setMaxConcurrentOperationCount(kMaxConcurrentRequests);
        slot->shouldCancelAllRequestsOnFailure = false;
        slot->go();
    }
    return slot;
}

void TMNetworkQueue::addReuqestToGlobalQueue(const std::shared_ptr<TMURLRequest>& request) {
    if (!request) return;
    auto queue = getGlobalQueue();
    if (queue->holds(request.get())) return;
    queue->addOperation(request);
}

void TMNetworkQueue::cancelAllRequest() {
    auto queue = getGlobalQueue();
    queue->reset();
    queue->go();
}

void TMNetworkQueue::resetGlobalQueueForTesting() {
    auto& slot = globalSlot();
    if (!slot) return;
    // Empties the slot before cancelling, so code that asks for the global queue in between gets a
    // new one and not the one being torn down.
    auto queue = std::move(slot);
    for (const auto& request : queue->operations()) request->clearDelegatesAndCancel();
    queue->transfers_->cancelAllOperations();
}

TMNetworkQueue::TMNetworkQueue() : transfers_(std::make_shared<yv::OperationQueue>()) {}

int TMNetworkQueue::maxConcurrentOperationCount() const { return transfers_->maxConcurrentOperationCount(); }
void TMNetworkQueue::setMaxConcurrentOperationCount(int count) { transfers_->setMaxConcurrentOperationCount(count); }

bool TMNetworkQueue::holds(const TMURLRequest* request) const {
    return std::any_of(requests_.begin(), requests_.end(), [&](const auto& r) { return r.get() == request; });
}

void TMNetworkQueue::addOperation(const std::shared_ptr<TMURLRequest>& request) {
    // A request runs once in its life: one that has started, finished or been cancelled is turned
    // away.
    if (!request || holds(request.get()) || request->started_ || request->finished_ || request->cancelled_) return;
    requests_.push_back(request);
    request->queue_ = self<TMNetworkQueue>();
    if (!suspended_) request->runInQueue({}, self<TMNetworkQueue>());
}

void TMNetworkQueue::go() {
    if (!suspended_) return;
    suspended_ = false;
    auto self = this->self<TMNetworkQueue>();
    // Requests may end (and leave the list) while they are started.
    for (const auto& request : std::vector(requests_))
        if (holds(request.get())) request->runInQueue({}, self);
}

void TMNetworkQueue::reset() {
    suspended_ = true;
    // Loops over a copy, because cancel() comes back through requestDidEnd and erases from
    // requests_.
    for (const auto& request : std::vector(requests_)) request->cancel();
    requests_.clear();
}

void TMNetworkQueue::requestDidEnd(const TMURLRequest* request) {
    requests_.erase(
        std::remove_if(requests_.begin(), requests_.end(), [&](const auto& r) { return r.get() == request; }),
        requests_.end());
}

void TMNetworkQueue::requestDidFail(const TMURLRequest* request) {
    // The failed request has already left the list. cancel() does not call requestDidFail, so
    // cancelling the others sets off no further round.
    if (!shouldCancelAllRequestsOnFailure) return;
    for (const auto& other : std::vector(requests_))
        if (other.get() != request) other->cancel();
}
