#include "KZSpeechRecognizer/KZSerialQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/foundation/RunLoop.h"

struct KZSerialQueue::State {
    std::mutex mu;
    std::condition_variable idle;
    std::deque<std::function<void()>> blocks;
    bool draining = false;
    std::thread::id thread;
    size_t pending = 0;
};

KZSerialQueue::KZSerialQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {}

KZSerialQueue::~KZSerialQueue() = default;

void KZSerialQueue::async(std::function<void()> block) {
    auto st = state_;
    {
        std::lock_guard lk(st->mu);
        st->blocks.push_back(std::move(block));
        ++st->pending;
        if (st->draining) return;
        st->draining = true;
    }
    yv::runInBackground([st] {
        for (;;) {
            std::function<void()> next;
            {
                std::lock_guard lk(st->mu);
                if (st->blocks.empty()) {
                    st->draining = false;
                    st->thread = {};
                    return;
                }
                next = std::move(st->blocks.front());
                st->blocks.pop_front();
                st->thread = std::this_thread::get_id();
            }
            next();
            next = nullptr;
            std::lock_guard lk(st->mu);
            if (--st->pending == 0) st->idle.notify_all();
        }
    });
}

bool KZSerialQueue::isCurrent() const {
    std::lock_guard lk(state_->mu);
    return state_->draining && state_->thread == std::this_thread::get_id();
}

size_t KZSerialQueue::pendingCount() const {
    std::lock_guard lk(state_->mu);
    return state_->pending;
}

bool KZSerialQueue::waitUntilIdle(double wallTimeout) const {
    std::unique_lock lk(state_->mu);
    return state_->idle.wait_for(lk, std::chrono::duration<double>(wallTimeout), [&] { return state_->pending == 0; });
}
