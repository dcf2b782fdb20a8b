#include "service/src/LogWriter.h"

#include <unistd.h>

#include <cerrno>

namespace demo {

LogWriter::LogWriter(int fd) : fd_(fd), thread_([this] { run(); }) {}

LogWriter::~LogWriter() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        stopping_ = true;
    }
    work_.notify_one();
    thread_.join();
}

void LogWriter::write(std::string_view line) {
    std::unique_lock<std::mutex> lock(mu_);
    room_.wait(lock, [&] { return waiting_.size() < kMaxWaiting; });
    // The writer sleeps only when nothing is waiting, so only the first line wakes it.
    const bool wake = waiting_.empty();
    waiting_.append(line);
    waiting_.push_back('\n');
    lock.unlock();
    if (wake) work_.notify_one();
}

void LogWriter::flush() {
    std::unique_lock<std::mutex> lock(mu_);
    room_.wait(lock, [&] { return waiting_.empty() && !writing_; });
}

void LogWriter::run() {
    std::string batch;
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
        work_.wait(lock, [&] { return !waiting_.empty() || stopping_; });
        if (waiting_.empty()) return;  // stopping, and everything is written
        batch.swap(waiting_);
        writing_ = true;
        lock.unlock();
        room_.notify_all();
        writeAll(batch);
        batch.clear();
        lock.lock();
        writing_ = false;
        if (waiting_.empty()) room_.notify_all();
    }
}

void LogWriter::writeAll(const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the file is gone (a closed pipe): nothing more can be kept
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace demo
