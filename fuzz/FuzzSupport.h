#pragma once
// What every harness shares: a process set up like a test (a sandbox of its own, a manual clock
// at a fixed present, this thread as the main thread), checks that end the run with a finding,
// and a loopback HTTP server that answers every request with the bytes a harness sets.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace yvfuzz {

// Once per process, from LLVMFuzzerInitialize. The sandbox goes when the process exits normally.
void setUpProcess();
// The sandbox folder of this process.
const std::string& sandbox();
// A fresh empty folder under the sandbox (the same path every call: what was there is removed).
std::string freshFolder(const std::string& name);
// Replaces the file with the bytes (no temporary file, no mode games: the reader's business).
void writeFile(const std::string& path, std::string_view bytes);

// Inputs that describe repetition compactly, so that a small input reaches sizes a reader must
// bound (nesting a hundred thousand deep, tens of thousands of header lines): the byte 0xFF,
// then a byte n and a byte k, then k bytes, stand for those k bytes written 2^(n mod 23) times;
// everything else stands for itself. The result stops at `maxBytes`.
std::string expandRepeats(std::string_view input, size_t maxBytes);

// A finding: prints what broke and aborts, so that libFuzzer keeps the input.
[[noreturn]] void fail(const char* what, const std::string& detail = {});

// An HTTP/1.1 server on 127.0.0.1: every request gets the answer set last (status and body,
// "Connection: close"). Requests are read whole (head and a Content-Length body) before the
// answer goes. One connection at a time, on a thread of its own.
class AnswerServer {
public:
    AnswerServer();
    ~AnswerServer();
    AnswerServer(const AnswerServer&) = delete;
    AnswerServer& operator=(const AnswerServer&) = delete;

    // "http://127.0.0.1:<port>/"
    std::string baseURL() const;
    void setAnswer(std::string body, int status = 200);
    // Requests answered so far.
    size_t answered() const { return answered_.load(); }

private:
    void serve();

    int listenFd_ = -1;
    int port_ = 0;
    std::mutex mu_;
    std::string body_;
    int status_ = 200;
    std::atomic<size_t> answered_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace yvfuzz

#define YV_FUZZ_CHECK(condition, ...)                                                 \
    do {                                                                              \
        if (!(condition)) ::yvfuzz::fail("check failed: " #condition, ##__VA_ARGS__); \
    } while (0)
