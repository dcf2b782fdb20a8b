#include "platform/foundation/ParsePool.h"

#include <algorithm>
#include <thread>

yv::ParsePool& yv::ParsePool::shared() {
    // Lives for the whole process: tasks may still be posted while static objects are destroyed.
    static ParsePool* pool = new ParsePool(std::clamp<size_t>(std::thread::hardware_concurrency(), 3, 5) - 1);
    return *pool;
}

yv::ParsePool::ParsePool(size_t threads) : size_(std::max<size_t>(threads, 1)) {}

yv::ParsePool::~ParsePool() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lk(mu_);
        stopping_ = true;
        threads.swap(threads_);
    }
    wake_.notify_all();
    for (auto& t : threads) t.join();
}

void yv::ParsePool::post(Task task) {
    {
        std::lock_guard lk(mu_);
        queue_.push_back(std::move(task));
        // Threads are made on demand, so a process that never reads an answer makes none.
        if (threads_.size() < size_ && threads_.size() < queue_.size() + busy_)
            threads_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
}

void yv::ParsePool::waitUntilIdle() {
    std::unique_lock lk(mu_);
    idle_.wait(lk, [&] { return queue_.empty() && busy_ == 0; });
}

void yv::ParsePool::work() {
    std::unique_lock lk(mu_);
    for (;;) {
        wake_.wait(lk, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, nothing left
        Task task = std::move(queue_.front());
        queue_.pop_front();
        ++busy_;
        lk.unlock();
        task();
        task = nullptr;  // whatever it holds goes before the pool counts it as done
        lk.lock();
        --busy_;
        if (queue_.empty() && busy_ == 0) idle_.notify_all();
    }
}
