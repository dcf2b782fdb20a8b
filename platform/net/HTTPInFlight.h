#pragma once
// The set of operations in flight, for yv::HTTPClient's cancelling, waiting and counting (see
// HTTPRequestOperation.h): an operation is in it from its queue's addOperation or its own start
// until it has ended (its outcome posted). Internal to platform/net.
#include <memory>

class HTTPRequestOperation;

namespace yv::HTTPInFlight {
void track(const std::shared_ptr<HTTPRequestOperation>& op);
// Any thread; wakes the main run loop. Untracking an operation that is not tracked does nothing.
void untrack(const HTTPRequestOperation* op);
// untrack without the wake-up, for a caller that holds a lock (it wakes the main run loop itself
// afterwards when this answers true: the operation was tracked).
bool forget(const HTTPRequestOperation* op);
}  // namespace yv::HTTPInFlight
