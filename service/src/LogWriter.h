#pragma once
// The service's log, written off the request path and in batches: a thread hands its line to a
// buffer of its own (a lock no other thread takes but the writer's, once per batch) and goes on,
// and the writer's thread gathers the lines of every thread for a moment (`gather`, 20 ms) and
// puts them into the file in one write. It sleeps while nothing comes, and a line that finds it
// asleep wakes it; under load no line wakes anyone. The lines of one thread keep the order they
// were handed over in; lines of different threads handed over within one gathering come out
// thread by thread (each carries its time). None is lost: flush() and the destructor (a clean
// stop) return only once every line handed over before has been written. Should the file take
// less than comes (a paused terminal), a thread waits once 8 MiB of its own lines are waiting,
// as it waited for every line before.
//
// Written to a file of its own (the second constructor), the log is bounded: it is appended to,
// and once a write would take it past `maxBytes` it becomes "<path>.1" (replacing the one before)
// and a new file is begun, so the two hold at most twice `maxBytes` (batches are cut at line
// ends; only a line longer than `maxBytes` is cut within itself). Where it cannot be renamed, the
// file is begun anew in place.
//
//   demo::LogWriter log(STDOUT_FILENO);
//   options.log = [&log](const std::string& line) { log.write(line); };
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/foundation/Locked.h"

namespace demo {

class LogWriter {
public:
    // Writes to `fd`, which stays open and is not closed by the writer.
    explicit LogWriter(int fd, std::chrono::milliseconds gather = std::chrono::milliseconds(20));
    // Writes to the file at `path` (made 0600), turned over at `maxBytes` as above. opened()
    // says whether the file could be opened; when not, the lines go nowhere.
    LogWriter(const std::string& path, std::size_t maxBytes,
              std::chrono::milliseconds gather = std::chrono::milliseconds(20));
    ~LogWriter();
    bool opened() const { return opened_; }
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Queues the line and a line end; safe from any thread.
    void write(std::string_view line);
    // Waits until everything queued before, by any thread, has been written.
    void flush();

    static constexpr std::size_t kMaxWaiting = 8 * 1024 * 1024;  // of one thread's lines
    // What the executable's log file holds before it is turned over (--log).
    static constexpr std::size_t kLogFileBytes = 8 * 1024 * 1024;

    // One thread's lines waiting for the writer.
    struct Lines {
        std::string text;
        bool threadGone = false;  // its thread has ended: dropped once empty
    };
    using Shard = yv::Locked<Lines>;

private:
    struct Control {
        bool wake = false;  // a line came while the writer slept
        bool stopping = false;
        uint64_t flushAsked = 0, flushDone = 0;
    };

    Shard& shardOfThisThread();
    void run();
    // Takes every thread's waiting lines into `batch`, in the order the threads first wrote.
    void collect(std::string& batch);
    void writeAll(const std::string& bytes);
    // A file of its own: writes the bytes, turning the file over whenever it is full.
    void writeTurningOver(std::string_view bytes);
    void writeFully(std::string_view bytes);

    // With a file of its own (only the writer's thread touches these after the start): what the
    // file holds is counted as the file is opened (fd_), so it comes first.
    std::size_t fileBytes_ = 0;
    int fd_;
    const bool opened_ = fd_ >= 0;  // as it began (the writer's thread alone reads fd_ later)
    const std::string path_;
    const std::size_t maxBytes_ = 0;
    const std::chrono::milliseconds gather_;
    const uint64_t serial_;  // tells this writer's shards from those of one at the same address before
    yv::Locked<std::vector<std::shared_ptr<Shard>>> shards_;
    yv::Locked<Control> control_;
    // The writer waits for a line, not for the next gathering: the first line wakes it.
    std::atomic<bool> sleeping_{true};
    std::thread thread_;
};

}  // namespace demo
