#include "platform/net/OperationQueue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPInFlight.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/net/NSURLCache.h"
#include "platform/net/Reachability.h"

namespace {
// Every operation that sits in some queue or runs, for cancelling and waiting across queues.
struct InFlight {
    std::mutex mu;
    std::condition_variable cv;
    std::map<const HTTPRequestOperation*, std::weak_ptr<HTTPRequestOperation>> operations;
};
InFlight& inFlight() {
    static InFlight* f = new InFlight();  // outlives every worker thread
    return *f;
}
}  // namespace

void yv::HTTPInFlight::track(const std::shared_ptr<HTTPRequestOperation>& op) {
    std::lock_guard lk(inFlight().mu);
    inFlight().operations[op.get()] = op;
}

void yv::HTTPInFlight::untrack(const HTTPRequestOperation* op) {
    {
        std::lock_guard lk(inFlight().mu);
        if (inFlight().operations.erase(op) == 0) return;
    }
    inFlight().cv.notify_all();
    // The answer's delivery was posted before the operation left this set, so a main loop
    // waiting for "nothing in flight" would otherwise only look again at its time limit.
    yv::RunLoop::main().wake();
}

namespace {
template <class Pred>
bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lk, double wallTimeout, Pred pred) {
    if (wallTimeout < 0) {
        cv.wait(lk, pred);
        return true;
    }
    return cv.wait_for(lk, std::chrono::duration<double>(wallTimeout), pred);
}
}  // namespace

struct yv::OperationQueue::State {
    std::mutex mu;
    std::condition_variable cv;
    std::deque<std::shared_ptr<HTTPRequestOperation>> pending;
    std::vector<std::shared_ptr<HTTPRequestOperation>> running;
    int maxConcurrent = 0;

    bool holds(const HTTPRequestOperation* op) const {
        return std::any_of(pending.begin(), pending.end(), [&](const auto& p) { return p.get() == op; }) ||
               std::any_of(running.begin(), running.end(), [&](const auto& p) { return p.get() == op; });
    }

    // Starts waiting operations while the limit allows. Called without the lock: a start may
    // end at once (an operation started elsewhere before) and come back here.
    static void startNext(const std::shared_ptr<State>& state) {
        for (;;) {
            std::shared_ptr<HTTPRequestOperation> op;
            {
                std::lock_guard lk(state->mu);
                if (state->pending.empty()) return;
                if (state->maxConcurrent > 0 && state->running.size() >= static_cast<size_t>(state->maxConcurrent))
                    return;
                op = std::move(state->pending.front());
                state->pending.pop_front();
                state->running.push_back(op);
            }
            // The operation holds the queue's state until it ends: a dropped queue still runs
            // what it holds.
            const HTTPRequestOperation* raw = op.get();
            if (!op->start([state, raw] { ended(state, raw); })) ended(state, raw);
        }
    }

    // An operation ended (on the transfer loop's thread, or at once when it could not start).
    static void ended(const std::shared_ptr<State>& state, const HTTPRequestOperation* op) {
        {
            std::lock_guard lk(state->mu);
            auto it = std::find_if(state->running.begin(), state->running.end(),
                                   [&](const auto& p) { return p.get() == op; });
            if (it != state->running.end()) state->running.erase(it);
        }
        yv::HTTPInFlight::untrack(op);
        state->cv.notify_all();
        startNext(state);
    }
};

yv::OperationQueue::OperationQueue() : state_(std::make_shared<State>()) {}
yv::OperationQueue::~OperationQueue() = default;

bool yv::OperationQueue::addOperation(const std::shared_ptr<HTTPRequestOperation>& op) {
    if (!op || op->isFinished() || op->isExecuting()) return false;
    {
        std::lock_guard lk(state_->mu);
        if (state_->holds(op.get())) return false;
        yv::HTTPInFlight::track(op);
        state_->pending.push_back(op);
    }
    State::startNext(state_);
    return true;
}

void yv::OperationQueue::setMaxConcurrentOperationCount(int count) {
    {
        std::lock_guard lk(state_->mu);
        state_->maxConcurrent = count;
    }
    State::startNext(state_);
}

int yv::OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lk(state_->mu);
    return state_->maxConcurrent;
}

size_t yv::OperationQueue::operationCount() const {
    std::lock_guard lk(state_->mu);
    return state_->pending.size() + state_->running.size();
}

std::vector<std::shared_ptr<HTTPRequestOperation>> yv::OperationQueue::operations() const {
    std::lock_guard lk(state_->mu);
    std::vector<std::shared_ptr<HTTPRequestOperation>> out(state_->running.begin(), state_->running.end());
    out.insert(out.end(), state_->pending.begin(), state_->pending.end());
    return out;
}

void yv::OperationQueue::cancelAllOperations() {
    for (const auto& op : operations()) op->cancel();
}

bool yv::OperationQueue::waitUntilAllOperationsAreFinished(double wallTimeout) {
    std::unique_lock lk(state_->mu);
    return waitFor(state_->cv, lk, wallTimeout, [&] { return state_->pending.empty() && state_->running.empty(); });
}

namespace yv::HTTPClient {
void cancelAllOperations() {
    std::vector<std::shared_ptr<HTTPRequestOperation>> ops;
    {
        std::lock_guard lk(inFlight().mu);
        for (auto& [key, weak] : inFlight().operations)
            if (auto op = weak.lock()) ops.push_back(op);
    }
    for (auto& op : ops) op->cancel();
}

bool waitUntilAllOperationsAreFinished(double wallTimeout) {
    std::unique_lock lk(inFlight().mu);
    return waitFor(inFlight().cv, lk, wallTimeout, [] { return inFlight().operations.empty(); });
}

size_t operationsInFlight() {
    std::lock_guard lk(inFlight().mu);
    return inFlight().operations.size();
}

void resetForTesting() {
    cancelAllOperations();
    waitUntilAllOperationsAreFinished(10);
    NSHTTPCookieStorage::resetSharedHTTPCookieStorage();
    NSURLCache::setSharedURLCache(nullptr);
    Reachability::clearForcedStatus();
}
}  // namespace yv::HTTPClient
