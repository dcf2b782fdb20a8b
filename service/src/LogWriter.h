#pragma once
// The service's log, written off the request path: a request hands its line over and goes on,
// and a thread of the writer's own puts whatever has gathered meanwhile into the file in one
// write. Lines keep the order they were handed over in, and none is lost: the destructor (a
// clean stop) and flush() return only once every line handed over before has been written.
// Should the file take less than comes (a paused terminal), writers wait once 8 MiB are
// waiting, as they waited for every line before.
//
//   demo::LogWriter log(STDOUT_FILENO);
//   options.log = [&log](const std::string& line) { log.write(line); };
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace demo {

class LogWriter {
public:
    // Writes to `fd`, which stays open and is not closed by the writer.
    explicit LogWriter(int fd);
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Queues the line and a line end; safe from any thread.
    void write(std::string_view line);
    // Waits until everything queued before has been written.
    void flush();

    static constexpr std::size_t kMaxWaiting = 8 * 1024 * 1024;

private:
    void run();
    void writeAll(const std::string& bytes);

    const int fd_;
    std::mutex mu_;
    std::condition_variable work_;  // lines came, or stopping
    std::condition_variable room_;  // the writer took what was waiting
    std::string waiting_;
    bool writing_ = false;  // the writer holds a batch not yet in the file
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace demo
