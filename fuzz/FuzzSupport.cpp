/*
 * Gives fuzz harnesses a process-wide sandbox folder, an expander for compact inputs, a way to end
 * the run on a finding, and a loopback server. setUpProcess has to come first, because the folder
 * helpers build on the path it stores. The server runs on one thread that accepts a connection,
 * reads the request, sends the current answer and closes; a mutex guards the answer, which the
 * harness may replace meanwhile.
 */
#include "fuzz/FuzzSupport.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"

namespace fs = std::filesystem;

namespace yvfuzz {

namespace {
// Constructed on first use, which setUpProcess makes before it registers its exit handler; exit
// runs in reverse order, so the handler still finds the string alive.
std::string& sandboxPath() {
    static std::string path;
    return path;
}
}  // namespace

void setUpProcess() {
    // A non-empty path marks the set-up as done, so a repeated call changes nothing.
    if (!sandboxPath().empty()) return;
    yv::RunLoop::main().adoptCurrentThreadAsMain();
    // A fixed present: expiry and dates read the same on every run.
    yv::RunLoop::main().setClock(std::make_shared<yv::ManualClock>());
    sandboxPath() = yv::Sandbox::makeTemporaryFolder("yv-fuzz");
    yv::Sandbox::setHome(sandboxPath());
    // abort() skips exit handlers, so a run ended by fail() leaves its sandbox on disk.
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(sandboxPath(), ec);
    });
}

const std::string& sandbox() { return sandboxPath(); }

std::string freshFolder(const std::string& name) {
    const std::string path = sandboxPath() + "/" + name;
    std::error_code ec;
    fs::remove_all(path, ec);
    fs::create_directories(path, ec);
    return path;
}

// Errors in creating the parent folders are not reported here; they show up as a stream that
// failed to open.
void writeFile(const std::string& path, std::string_view bytes) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("cannot write a harness file", path);
}

std::string expandRepeats(std::string_view input, size_t maxBytes) {
    std::string out;
    for (size_t at = 0; at < input.size() && out.size() < maxBytes;) {
        // A 0xFF among the last two bytes has no room for both n and k and stands for itself. Past
        // this test at + 3 <= input.size(), so the subtraction for `length` cannot wrap.
        if (static_cast<unsigned char>(input[at]) != 0xFF || at + 2 >= input.size()) {
            out += input[at++];
            continue;
        }
        // The bytes FF 03 02 'a' 'b' give 1 << 3 = 8 copies of "ab", 16 bytes. The largest count
        // is 1 << 22, and n = 23 is back to one copy.
        const size_t times = size_t{1} << (static_cast<unsigned char>(input[at + 1]) % 23);
        const size_t length = std::min<size_t>(static_cast<unsigned char>(input[at + 2]), input.size() - at - 3);
        const std::string_view unit = input.substr(at + 3, length);
        at += 3 + length;
        // An empty unit (k = 0) would never reach maxBytes, so it is skipped rather than looped
        // over. The last copy can overshoot by up to 254 bytes, which the resize below cuts off.
        for (size_t i = 0; i < times && !unit.empty() && out.size() < maxBytes; ++i) out += unit;
    }
    if (out.size() > maxBytes) out.resize(maxBytes);
    return out;
}

void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "\n==FINDING== %s\n%s\n", what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

// ---- the answer server ---------------------------------------------------------------------------

AnswerServer::AnswerServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back for baseURL().
    addr.sin_port = 0;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 64) != 0)
        fail("the answer server cannot listen");
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, once the socket it accepts on is listening.
    thread_ = std::thread([this] { serve(); });
}

AnswerServer::~AnswerServer() {
    // The flag goes up before the shutdown that wakes a blocked accept, so the thread finds it set
    // and returns. The descriptor is closed only after the join, while nobody uses it any more. A
    // request in progress is finished first, so the join can wait for a silent client.
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(listenFd_);
}

std::string AnswerServer::baseURL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

void AnswerServer::setAnswer(std::string body, int status) {
    std::lock_guard lk(mu_);
    body_ = std::move(body);
    status_ = status;
}

namespace {
// Reads one request: the head up to the blank line, then a Content-Length body. False when the
// client went away first.
bool readRequest(int fd) {
    std::string in;
    char buf[8192];
    size_t headEnd = std::string::npos;
    size_t need = 0;
    for (;;) {
        // With a head of 80 bytes and Content-Length 20, the request is whole at 100 bytes.
        // Without that field `need` stays 0 and the head alone suffices.
        if (headEnd != std::string::npos && in.size() >= headEnd + need) return true;
        pollfd p{fd, POLLIN, 0};
        // Ten seconds without a byte also count as the client having gone; the limit applies to
        // each wait, not to the whole request.
        const int ready = ::poll(&p, 1, 10000);
        if (ready < 0 && errno == EINTR) continue;  // libFuzzer's timer signal
        if (ready <= 0) return false;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        in.append(buf, static_cast<size_t>(n));
        if (headEnd == std::string::npos) {
            // Searches everything received so far, so a blank line split across two reads is still
            // found.
            const size_t end = in.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            headEnd = end + 4;
            std::string head = in.substr(0, headEnd);
            for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const size_t field = head.find("\r\ncontent-length:");
            // 17 is the length of "\r\ncontent-length:"; strtoull skips the space after it.
            if (field != std::string::npos) need = std::strtoull(head.c_str() + field + 17, nullptr, 10);
        }
    }
}

void sendAll(int fd, const std::string& bytes) {
    for (size_t off = 0; off < bytes.size();) {
        // A send may take only part of the bytes, hence the offset. MSG_NOSIGNAL turns a closed
        // peer into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        off += static_cast<size_t>(n);
    }
}
}  // namespace

void AnswerServer::serve() {
    while (!stopping_) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (stopping_) return;
            continue;
        }
        if (readRequest(fd)) {
            std::string answer;
            {
                // Status and body are copied together under the lock, and sending happens outside
                // it, so a slow client does not hold up setAnswer.
                std::lock_guard lk(mu_);
                answer = "HTTP/1.1 " + std::to_string(status_) +
                         " Answer\r\nContent-Length: " + std::to_string(body_.size()) +
                         "\r\nConnection: close\r\n\r\n" + body_;
            }
            sendAll(fd, answer);
            // Raised after the send, even one cut short, so a client may have its answer before
            // the count shows it.
            ++answered_;
        }
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }
}

}  // namespace yvfuzz
