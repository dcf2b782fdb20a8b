#pragma once
// The one global queue that runs every TMURLRequest: at most 30 transfers at once for the whole
// application; a failing request does not cancel the others; started at once, so later
// additions run as soon as a slot is free. Used from the main thread only.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/foundation/NSObject.h"

namespace yv {
class OperationQueue;
}
class TMURLRequest;

class TMNetworkQueue : public NSObject {
public:
    static constexpr int kMaxConcurrentRequests = 30;

    // Made on the first call (main thread, no lock).
    static std::shared_ptr<TMNetworkQueue> getGlobalQueue();
    // Nothing for no request; otherwise adds it unless the global queue already holds it.
    static void addReuqestToGlobalQueue(const std::shared_ptr<TMURLRequest>& request);
    // Resets the global queue and starts it again.
    static void cancelAllRequest();
    // Cancels everything silently and forgets the global queue (tests).
    static void resetGlobalQueueForTesting();

    TMNetworkQueue();

    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);
    // Whether one failing request cancels every other (never in this application).
    bool shouldCancelAllRequestsOnFailure = false;

    // Runs the held requests and every later one.
    void go();
    bool isSuspended() const { return suspended_; }
    // The requests added and not yet ended, in order.
    std::vector<std::shared_ptr<TMURLRequest>> operations() const { return requests_; }
    size_t requestsCount() const { return requests_.size(); }
    bool holds(const TMURLRequest* request) const;
    // Adds a request (once); it runs now unless the queue is paused.
    void addOperation(const std::shared_ptr<TMURLRequest>& request);
    // Cancels every request in the queue (their delegates hear of it) and pauses the queue.
    void reset();

    // The transfers' own queue (at most maxConcurrentOperationCount at once).
    const std::shared_ptr<yv::OperationQueue>& transferQueue() const { return transfers_; }
    // A request tells the queue that it has ended (finished, failed or cancelled).
    void requestDidEnd(const TMURLRequest* request);
    // A request failed; with shouldCancelAllRequestsOnFailure the others are cancelled.
    void requestDidFail(const TMURLRequest* request);

private:
    std::shared_ptr<yv::OperationQueue> transfers_;
    std::vector<std::shared_ptr<TMURLRequest>> requests_;
    bool suspended_ = true;
};
