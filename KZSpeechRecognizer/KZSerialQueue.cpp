/*
 * Runs blocks in order on one background thread at a time: a block posted to an idle queue starts
 * the thread, which takes blocks out until none is left and then ends. The list, the draining
 * flag, the thread id and the count share one lock.
 */
#include "KZSpeechRecognizer/KZSerialQueue.h"

#include <chrono>
#include <deque>
#include <thread>

#include "platform/foundation/Locked.h"
#include "platform/foundation/RunLoop.h"

namespace {
struct KZSerialQueueBlocks {
    std::deque<std::function<void()>> blocks;
    bool draining = false;
    std::thread::id thread;
    // Includes the running block, so it can be 1 while blocks is empty.
    size_t pending = 0;
};
}  // namespace

// Shared by the callers and the queue's thread (which keeps it after the queue is dropped).
struct KZSerialQueue::State : yv::Locked<KZSerialQueueBlocks> {};

KZSerialQueue::KZSerialQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {}

KZSerialQueue::~KZSerialQueue() = default;

void KZSerialQueue::async(std::function<void()> block) {
    auto st = state_;
    const bool startThread = st->withLocked([&](KZSerialQueueBlocks& q) {
        q.blocks.push_back(std::move(block));
        ++q.pending;
        if (q.draining) return false;
        // Set under the same lock as the push, so two callers cannot both start a thread.
        q.draining = true;
        return true;
    });
    if (!startThread) return;
    yv::runInBackground([st] {
        for (;;) {
            std::function<void()> next = st->withLocked([](KZSerialQueueBlocks& q) -> std::function<void()> {
                if (q.blocks.empty()) {
                    // Cleared under the lock that saw the list empty: a block added afterwards
                    // finds false and starts a new thread, so none is left behind.
                    q.draining = false;
                    q.thread = {};
                    return nullptr;
                }
                auto first = std::move(q.blocks.front());
                q.blocks.pop_front();
                q.thread = std::this_thread::get_id();
                return first;
            });
            if (!next) return;
            next();
            // Destroys the block's captures before it counts as finished, so they are gone when a
            // waiter sees zero.
            next = nullptr;
            st->withLocked([](KZSerialQueueBlocks& q) { --q.pending; });
        }
    });
}

bool KZSerialQueue::isCurrent() const {
    return state_->withLocked(
        [](const KZSerialQueueBlocks& q) { return q.draining && q.thread == std::this_thread::get_id(); });
}

size_t KZSerialQueue::pendingCount() const {
    return state_->withLocked([](const KZSerialQueueBlocks& q) { return q.pending; });
}

bool KZSerialQueue::waitUntilIdle(double wallTimeout) const {
    const auto idle = [](const KZSerialQueueBlocks& q) { return q.pending == 0; };
    const yv::Locked<KZSerialQueueBlocks>& st = *state_;
    return st.withLockedWhen(std::chrono::duration<double>(wallTimeout), idle, idle);
}
