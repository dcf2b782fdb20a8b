#include "service/src/LogWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <tuple>
#include <utility>

namespace demo {

namespace {
std::atomic<uint64_t> nextLogWriterSerial{1};

// The shards a thread writes to, one per writer; each is marked when the thread ends, so that
// the writer drops it once it is empty.
struct ThreadLogShards {
    std::vector<std::pair<uint64_t, std::shared_ptr<LogWriter::Shard>>> mine;
    ~ThreadLogShards() {
        for (auto& [serial, shard] : mine) shard->withLocked([](LogWriter::Lines& l) { l.threadGone = true; });
    }
};
thread_local ThreadLogShards threadLogShards;
}  // namespace

LogWriter::LogWriter(int fd, std::chrono::milliseconds gather)
    : fd_(fd), gather_(gather), serial_(nextLogWriterSerial++), thread_([this] { run(); }) {}

namespace {
int openLogFile(const std::string& path, std::size_t& size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    struct stat st {};
    size = fd >= 0 && ::fstat(fd, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
    return fd;
}
}  // namespace

LogWriter::LogWriter(const std::string& path, std::size_t maxBytes, std::chrono::milliseconds gather)
    : fd_(openLogFile(path, fileBytes_)),
      path_(path),
      maxBytes_(std::max<std::size_t>(maxBytes, 1)),
      gather_(gather),
      serial_(nextLogWriterSerial++),
      thread_([this] { run(); }) {}

LogWriter::~LogWriter() {
    control_.withLocked([](Control& c) { c.stopping = true; });
    thread_.join();
    if (!path_.empty() && fd_ >= 0) ::close(fd_);
}

LogWriter::Shard& LogWriter::shardOfThisThread() {
    auto& mine = threadLogShards.mine;
    for (auto& [serial, shard] : mine)
        if (serial == serial_) return *shard;
    // Shards of writers gone (only this thread holds them) are let go here.
    std::erase_if(mine, [](const auto& m) { return m.second.use_count() == 1; });
    auto shard = std::make_shared<Shard>();
    shards_.withLocked([&](std::vector<std::shared_ptr<Shard>>& all) { all.push_back(shard); });
    mine.emplace_back(serial_, shard);
    return *shard;
}

void LogWriter::write(std::string_view line) {
    shardOfThisThread().withLockedWhen([](const Lines& l) { return l.text.size() < kMaxWaiting; },
                                       [&](Lines& l) {
                                           l.text.append(line);
                                           l.text.push_back('\n');
                                       });
    // After the line is in: a writer that went to sleep before it looks at the shards once more
    // (see run), so either it finds the line or this finds it asleep.
    if (sleeping_.load()) {
        bool asleep = true;
        if (sleeping_.compare_exchange_strong(asleep, false)) control_.withLocked([](Control& c) { c.wake = true; });
    }
}

void LogWriter::flush() {
    const uint64_t ticket = control_.withLocked([](Control& c) { return ++c.flushAsked; });
    control_.withLockedWhen([&](const Control& c) { return c.flushDone >= ticket; }, [](const Control&) {});
}

void LogWriter::collect(std::string& batch) {
    shards_.withLocked([&](std::vector<std::shared_ptr<Shard>>& all) {
        for (auto it = all.begin(); it != all.end();) {
            const bool gone = (*it)->withLocked([&](Lines& l) {
                batch.append(l.text);
                l.text.clear();
                return l.threadGone;
            });
            it = gone ? all.erase(it) : it + 1;
        }
    });
}

void LogWriter::run() {
    std::string batch;
    for (;;) {
        // Asleep, a line wakes the writer; awake, it gathers for a moment (or until a flush or
        // the stop asks for what is there).
        auto pending = [](const Control& c) { return c.stopping || c.flushAsked != c.flushDone; };
        auto take = [](Control& c) {
            c.wake = false;
            return std::tuple(c.stopping, c.flushAsked, c.flushAsked != c.flushDone);
        };
        const auto taken = sleeping_.load()
                               ? control_.withLockedWhen([&](const Control& c) { return c.wake || pending(c); }, take)
                               : control_.withLockedWhen(gather_, pending, take);
        const bool stopping = std::get<0>(taken), flushing = std::get<2>(taken);
        const uint64_t flushTo = std::get<1>(taken);
        collect(batch);
        if (batch.empty() && !stopping && !flushing) {
            // Nothing came: sleep until a line does. A line handed over before the writer said so
            // is found by this last look.
            sleeping_.store(true);
            collect(batch);
            if (!batch.empty()) sleeping_.store(false);
        }
        writeAll(batch);
        batch.clear();
        control_.withLocked([&](Control& c) {
            if (c.flushDone < flushTo) c.flushDone = flushTo;
        });
        if (stopping) return;
    }
}

void LogWriter::writeAll(const std::string& bytes) {
    if (path_.empty())
        writeFully(bytes);
    else
        writeTurningOver(bytes);
}

void LogWriter::writeTurningOver(std::string_view bytes) {
    while (!bytes.empty() && fd_ >= 0) {
        if (fileBytes_ >= maxBytes_ || (fileBytes_ > 0 && bytes.size() > maxBytes_ - fileBytes_ &&
                                        bytes.rfind('\n', maxBytes_ - fileBytes_ - 1) == std::string_view::npos)) {
            // Full, or not even the next line fits: the file is turned over.
            ::rename(path_.c_str(), (path_ + ".1").c_str());
            ::close(fd_);
            fd_ = openLogFile(path_, fileBytes_);
            // Not renamed (the folder is gone or not writable, the old name taken): begun anew in
            // place, so that the next round writes instead of turning over again.
            if (fd_ >= 0 && fileBytes_ > 0 && ::ftruncate(fd_, 0) == 0) fileBytes_ = 0;
            if (fileBytes_ > 0) return;  // nothing can be written: the lines go
            continue;
        }
        // As many whole lines as fit (a line longer than a whole file is cut).
        std::size_t take = bytes.size();
        if (take > maxBytes_ - fileBytes_) {
            const std::size_t end = bytes.rfind('\n', maxBytes_ - fileBytes_ - 1);
            take = end == std::string_view::npos ? maxBytes_ - fileBytes_ : end + 1;
        }
        writeFully(bytes.substr(0, take));
        fileBytes_ += take;
        bytes.remove_prefix(take);
    }
}

void LogWriter::writeFully(std::string_view bytes) {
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
