#pragma once
// A queue of HTTP operations, started in the order added, at most maxConcurrentOperationCount
// at a time (unlimited when 0 or less). A queue has no thread of its own: its operations run on
// the HTTP client's one transfer loop, and when one ends the next waiting one starts. Dropping
// the queue does not cancel its operations: they run to their end.
#include <cstddef>
#include <memory>
#include <vector>

class HTTPRequestOperation;

namespace yv {

class OperationQueue {
public:
    OperationQueue();
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    // Adds an operation unless this queue already holds it or it has already started.
    // Returns whether it was added.
    bool addOperation(const std::shared_ptr<HTTPRequestOperation>& operation);
    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;
    // Operations waiting or running.
    size_t operationCount() const;
    std::vector<std::shared_ptr<HTTPRequestOperation>> operations() const;
    void cancelAllOperations();
    // Waits (wall time) until the queue is empty; false on time-out.
    bool waitUntilAllOperationsAreFinished(double wallTimeoutSeconds = 10);

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace yv
