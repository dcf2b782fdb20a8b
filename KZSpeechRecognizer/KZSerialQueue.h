#pragma once
// A serial queue of blocks, run one after another in the order added on a thread the queue
// starts when work arrives and lets end when it runs dry (yv::runInBackground, so tests can
// wait for it). Dropping the queue does not drop its blocks: they still run.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class KZSerialQueue {
public:
    explicit KZSerialQueue(std::string label);
    ~KZSerialQueue();
    KZSerialQueue(const KZSerialQueue&) = delete;
    KZSerialQueue& operator=(const KZSerialQueue&) = delete;

    void async(std::function<void()> block);
    const std::string& label() const { return label_; }
    // True on the thread while it runs one of this queue's blocks.
    bool isCurrent() const;
    // Blocks added and not yet finished.
    size_t pendingCount() const;
    // Waits (wall time, without running the main run loop) until every block added so far has
    // finished; false after `wallTimeout` seconds.
    bool waitUntilIdle(double wallTimeout = 10) const;

    struct State;

private:
    std::string label_;
    std::shared_ptr<State> state_;
};
