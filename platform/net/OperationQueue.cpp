#include "platform/net/OperationQueue.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <utility>

#include "platform/foundation/Locked.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPInFlight.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/net/NSURLCache.h"
#include "platform/net/Reachability.h"

namespace {
// Every operation that sits in some queue or runs, for cancelling and waiting across queues.
using InFlight = std::map<const HTTPRequestOperation*, std::weak_ptr<HTTPRequestOperation>>;
yv::Locked<InFlight>& inFlight() {
    static auto* f = new yv::Locked<InFlight>();  // outlives every worker thread
    return *f;
}

// Waits (wall time; for ever when negative) until `ready` holds; false on time-out.
template <class T, class Ready>
bool waitUntil(const yv::Locked<T>& state, double wallTimeout, Ready ready) {
    if (wallTimeout < 0) return state.withLockedWhen(ready, [](const T&) { return true; });
    return state.withLockedWhen(std::chrono::duration<double>(wallTimeout), ready, ready);
}
}  // namespace

void yv::HTTPInFlight::track(const std::shared_ptr<HTTPRequestOperation>& op) {
    inFlight().withLocked([&](InFlight& operations) { operations[op.get()] = op; });
}

bool yv::HTTPInFlight::forget(const HTTPRequestOperation* op) {
    // The waiters for "nothing in flight" hear of it as the call ends.
    return inFlight().withLocked([&](InFlight& operations) { return operations.erase(op); }) != 0;
}

void yv::HTTPInFlight::untrack(const HTTPRequestOperation* op) {
    if (!forget(op)) return;
    // The answer's delivery was posted before the operation left this set, so a main loop
    // waiting for "nothing in flight" would otherwise only look again at its time limit.
    yv::RunLoop::main().wake();
}

struct yv::OperationQueue::State {
    struct Operations {
        std::deque<std::shared_ptr<HTTPRequestOperation>> pending;
        std::vector<std::shared_ptr<HTTPRequestOperation>> running;
        int maxConcurrent = 0;

        bool holds(const HTTPRequestOperation* op) const {
            return std::any_of(pending.begin(), pending.end(), [&](const auto& p) { return p.get() == op; }) ||
                   std::any_of(running.begin(), running.end(), [&](const auto& p) { return p.get() == op; });
        }
        bool empty() const { return pending.empty() && running.empty(); }
    };
    yv::Locked<Operations> operations;

    // Starts waiting operations while the limit allows. Called without the lock: a start may
    // end at once (an operation started elsewhere before) and come back here.
    static void startNext(const std::shared_ptr<State>& state) {
        for (;;) {
            auto op = state->operations.withLocked([](Operations& o) -> std::shared_ptr<HTTPRequestOperation> {
                if (o.pending.empty()) return nullptr;
                if (o.maxConcurrent > 0 && o.running.size() >= static_cast<size_t>(o.maxConcurrent)) return nullptr;
                auto next = std::move(o.pending.front());
                o.pending.pop_front();
                o.running.push_back(next);
                return next;
            });
            if (!op) return;
            // The operation holds the queue's state until it ends: a dropped queue still runs
            // what it holds.
            const HTTPRequestOperation* raw = op.get();
            if (!op->start([state, raw] { ended(state, raw); })) ended(state, raw);
        }
    }

    // An operation ended (on the transfer loop's thread, or at once when it could not start).
    // It leaves the operations in flight before the queue's waiters hear of it, as the call that
    // takes it out ends (the queue's lock, then the set's, as where it was added).
    static void ended(const std::shared_ptr<State>& state, const HTTPRequestOperation* op) {
        const bool tracked = state->operations.withLocked([&](Operations& o) {
            auto it = std::find_if(o.running.begin(), o.running.end(), [&](const auto& p) { return p.get() == op; });
            if (it != o.running.end()) o.running.erase(it);
            return yv::HTTPInFlight::forget(op);
        });
        if (tracked) yv::RunLoop::main().wake();  // see untrack
        startNext(state);
    }
};

yv::OperationQueue::OperationQueue() : state_(std::make_shared<State>()) {}
yv::OperationQueue::~OperationQueue() = default;

bool yv::OperationQueue::addOperation(const std::shared_ptr<HTTPRequestOperation>& op) {
    if (!op || op->isFinished() || op->isExecuting()) return false;
    const bool added = state_->operations.withLocked([&](State::Operations& o) {
        if (o.holds(op.get())) return false;
        yv::HTTPInFlight::track(op);
        o.pending.push_back(op);
        return true;
    });
    if (!added) return false;
    State::startNext(state_);
    return true;
}

void yv::OperationQueue::setMaxConcurrentOperationCount(int count) {
    state_->operations.withLocked([&](State::Operations& o) { o.maxConcurrent = count; });
    State::startNext(state_);
}

int yv::OperationQueue::maxConcurrentOperationCount() const {
    return std::as_const(state_->operations).withLocked([](const State::Operations& o) { return o.maxConcurrent; });
}

size_t yv::OperationQueue::operationCount() const {
    return std::as_const(state_->operations).withLocked([](const State::Operations& o) {
        return o.pending.size() + o.running.size();
    });
}

std::vector<std::shared_ptr<HTTPRequestOperation>> yv::OperationQueue::operations() const {
    return std::as_const(state_->operations).withLocked([](const State::Operations& o) {
        std::vector<std::shared_ptr<HTTPRequestOperation>> out(o.running.begin(), o.running.end());
        out.insert(out.end(), o.pending.begin(), o.pending.end());
        return out;
    });
}

void yv::OperationQueue::cancelAllOperations() {
    for (const auto& op : operations()) op->cancel();
}

bool yv::OperationQueue::waitUntilAllOperationsAreFinished(double wallTimeout) {
    return waitUntil(state_->operations, wallTimeout, [](const State::Operations& o) { return o.empty(); });
}

namespace yv::HTTPClient {
void cancelAllOperations() {
    auto ops = std::as_const(inFlight()).withLocked([](const InFlight& operations) {
        std::vector<std::shared_ptr<HTTPRequestOperation>> held;
        for (auto& [key, weak] : operations)
            if (auto op = weak.lock()) held.push_back(op);
        return held;
    });
    for (auto& op : ops) op->cancel();
}

bool waitUntilAllOperationsAreFinished(double wallTimeout) {
    return waitUntil(inFlight(), wallTimeout, [](const InFlight& operations) { return operations.empty(); });
}

size_t operationsInFlight() {
    return std::as_const(inFlight()).withLocked([](const InFlight& operations) { return operations.size(); });
}

void resetForTesting() {
    cancelAllOperations();
    waitUntilAllOperationsAreFinished(10);
    NSHTTPCookieStorage::resetSharedHTTPCookieStorage();
    NSURLCache::setSharedURLCache(nullptr);
    Reachability::clearForcedStatus();
}
}  // namespace yv::HTTPClient
