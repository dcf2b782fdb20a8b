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
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Queues the line and a line end; safe from any thread.
    void write(std::string_view line);
    // Waits until everything queued before, by any thread, has been written.
    void flush();

    static constexpr std::size_t kMaxWaiting = 8 * 1024 * 1024;  // of one thread's lines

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

    const int fd_;
    const std::chrono::milliseconds gather_;
    const uint64_t serial_;  // tells this writer's shards from those of one at the same address before
    yv::Locked<std::vector<std::shared_ptr<Shard>>> shards_;
    yv::Locked<Control> control_;
    // The writer waits for a line, not for the next gathering: the first line wakes it.
    std::atomic<bool> sleeping_{true};
    std::thread thread_;
};

}  // namespace demo
