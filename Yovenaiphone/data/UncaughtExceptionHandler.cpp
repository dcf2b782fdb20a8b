#include "Yovenaiphone/data/UncaughtExceptionHandler.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <utility>

#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"

// Everything a handler reads is prepared beforehand in plain static storage: a signal handler
// may not allocate, lock, format dates with ICU or read the run loop's clock through its mutex.
namespace {

constexpr int kCrashSignals[] = {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS};
constexpr int kFirstFrame = 4;  // the innermost frames belong to the handler itself
constexpr int kKeptFrames = 5;
constexpr int kCapturedFrames = 128;
constexpr size_t kHeadCapacity = 4096;
constexpr size_t kReportCapacity = 12288;

std::atomic<int32_t> gCrashCount{0};
std::atomic_flag gWriting = ATOMIC_FLAG_INIT;

// The report folder, opened; -1 when it could not be opened.
std::atomic<int> gFolder{-1};
// A pipe that turns backtrace_symbols_fd's lines into bytes the handler can quote.
int gSymbolPipe[2] = {-1, -1};

// Two head-line buffers: prepareReport fills the one not in use and then publishes it, so a
// handler never reads a half-written line.
char gHead[2][kHeadCapacity];
size_t gHeadLength[2] = {0, 0};
std::atomic<int> gHeadIndex{-1};

// The clock the report's file name is read from (the run loop's, kept alive here together with
// the one it replaced, which a handler may still be reading) and the offset of the device's time
// zone from UTC, in seconds.
std::shared_ptr<yv::Clock> gClockOwner, gRetiredClock;
std::atomic<yv::Clock*> gClock{nullptr};
std::atomic<int64_t> gZoneOffset{0};

std::terminate_handler gPlatformTerminate = nullptr;
bool gInstalled = false;

// A fixed buffer that the handler fills and writes in one piece; what does not fit is cut.
template <size_t N>
class Out {
public:
    void text(const char* s, size_t n) {
        n = std::min(n, sizeof(buf_) - len_);
        std::memcpy(buf_ + len_, s, n);
        len_ += n;
    }
    void text(const char* s) { text(s, std::strlen(s)); }
    void number(int64_t v, int width = 0) {
        char digits[24];
        int n = 0;
        bool negative = v < 0;
        uint64_t u = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        do {
            digits[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u && n < 20);
        while (n < width && n < 20) digits[n++] = '0';
        if (negative) text("-", 1);
        while (n) text(&digits[--n], 1);
    }
    const char* data() const { return buf_; }
    size_t size() const { return len_; }
    void writeTo(int fd) const {
        size_t done = 0;
        while (done < len_) {
            ssize_t w = ::write(fd, buf_ + done, len_ - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return;
            done += static_cast<size_t>(w);
        }
    }

private:
    char buf_[N];
    size_t len_ = 0;
};

// Days since 1970-01-01 to a calendar date (proleptic Gregorian).
void civilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    if (m <= 2) ++y;
}

// "ios_crash_yyyyMMddHHmmssSSS.log" for the present local time.
void fileName(Out<128>& out) {
    double now = 0;
    if (yv::Clock* c = gClock.load()) {
        now = c->now();
    } else {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        now = static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
    }
    int64_t ms = static_cast<int64_t>(now * 1000.0) + gZoneOffset.load() * 1000;
    int64_t secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    const int64_t milli = ms - secs * 1000;
    int64_t days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
    const int64_t daySecs = secs - days * 86400;
    int64_t y = 0;
    int m = 0, d = 0;
    civilFromDays(days, y, m, d);
    out.text(UncaughtExceptionHandler::kFilePrefix);
    out.number(y, 4);
    out.number(m, 2);
    out.number(d, 2);
    out.number(daySecs / 3600, 2);
    out.number(daySecs / 60 % 60, 2);
    out.number(daySecs % 60, 2);
    out.number(milli, 3);
    out.text(".log");
}

// Five frames of the calling thread as the array's description: "(", one indented, quoted line
// per frame with commas between them, ")". They start at the interrupted instruction `pc` when
// it is among the frames (a signal), else at frame 4: how many frames the handler itself takes
// depends on the compiler and the system, while the interrupted frame is known exactly.
void callStack(Out<kReportCapacity>& out, const void* pc) {
    void* frames[kCapturedFrames];
    const int n = ::backtrace(frames, kCapturedFrames);
    int first = std::min(kFirstFrame, n);
    for (int i = 0; pc && i < n && i < 16; ++i)
        if (frames[i] == pc) {
            first = i;
            break;
        }
    const int count = std::max(0, std::min(n - first, kKeptFrames));
    out.text("(\n");
    if (count == 0) {
        out.text(")");
        return;
    }
    if (gSymbolPipe[1] < 0) {  // no pipe: the lines as the platform writes them
        out.text(")");
        return;
    }
    backtrace_symbols_fd(frames + first, count, gSymbolPipe[1]);
    char symbols[4096];
    size_t len = 0;
    for (;;) {
        ssize_t r = ::read(gSymbolPipe[0], symbols + len, sizeof(symbols) - len);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        len += static_cast<size_t>(r);
        if (len == sizeof(symbols)) break;
    }
    // Drain whatever did not fit, so the next report starts clean.
    char drain[256];
    while (len == sizeof(symbols) && ::read(gSymbolPipe[0], drain, sizeof(drain)) > 0) {
    }
    size_t start = 0;
    bool firstLine = true;
    while (start < len) {
        const char* nl = static_cast<const char*>(std::memchr(symbols + start, '\n', len - start));
        const size_t end = nl ? static_cast<size_t>(nl - symbols) : len;
        if (!firstLine) out.text(",\n");
        out.text("    \"");
        out.text(symbols + start, end - start);
        out.text("\"");
        firstLine = false;
        start = end + 1;
    }
    out.text("\n)");
}

// Appends the report to its file, creating the file with the head line first. A folder or file
// that cannot be opened loses the report.
void writeReport(const char* reason, size_t reasonLength, const void* pc) {
    const int folder = gFolder.load();
    if (folder < 0) return;
    Out<128> name;
    fileName(name);
    char path[128];
    const size_t pathLength = std::min(name.size(), sizeof(path) - 1);
    std::memcpy(path, name.data(), pathLength);
    path[pathLength] = '\0';

    int fd = ::openat(folder, path, O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    const bool created = fd >= 0;
    if (!created && errno == EEXIST) fd = ::openat(folder, path, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return;

    Out<kReportCapacity> report;
    if (created) {
        const int head = gHeadIndex.load();
        if (head >= 0) report.text(gHead[head], gHeadLength[head]);
    }
    report.text("reason:\n");
    report.text(reason, reasonLength);
    report.text("\nuserInfo:\n");
    callStack(report, pc);
    report.text("\n");
    report.writeTo(fd);
    ::close(fd);
}

// Restores the default actions of the crash signals and the platform's terminate handler.
// SIGPIPE stays ignored.
void restoreDefaults() {
    if (gPlatformTerminate) std::set_terminate(gPlatformTerminate);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int s : kCrashSignals) ::sigaction(s, &dfl, nullptr);
}

// Lets one crashing thread write at a time; a second one waits (at most about 5 seconds) for
// the first, which usually ends the process meanwhile.
void enterWriter() {
    for (int i = 0; i < 500 && gWriting.test_and_set(); ++i) {
        timespec pause{0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
}

void handleSignal(int signal, const void* interruptedAt);

// The installed handler: SignalHandler, with the call stack starting at the interrupted
// instruction.
void signalHandlerEntry(int signal, siginfo_t*, void* context) {
    const void* pc = nullptr;
#if defined(__x86_64__)
    if (context) pc = reinterpret_cast<const void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (context) pc = reinterpret_cast<const void*>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#endif
    handleSignal(signal, pc);
}

// The installed terminate handler: report, then the platform's own handler (it prints the
// exception's name and reason and aborts).
[[noreturn]] void terminateHandler() {
    HandleException(std::current_exception());
    if (gPlatformTerminate) gPlatformTerminate();
    std::abort();
}

void handleSignal(int signal, const void* interruptedAt) {
    const int saved = errno;
    if (gCrashCount.fetch_add(1) + 1 > UncaughtExceptionHandler::kMaxReportsPerProcess) {
        // Returning from a fault would only fault again: end the default way.
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        ::sigaction(signal, &dfl, nullptr);
        ::raise(signal);
        errno = saved;
        return;
    }
    enterWriter();
    Out<64> reason;
    reason.text("Signal ");
    reason.number(signal);
    reason.text(" was raised.");
    writeReport(reason.data(), reason.size(), interruptedAt);
    restoreDefaults();
    gWriting.clear();
    // Blocked while the handler runs: delivered, with the default action, when it returns.
    ::raise(signal);
    errno = saved;
}

}  // namespace

void SignalHandler(int signal) { handleSignal(signal, nullptr); }

void HandleException(const std::exception_ptr& exception) {
    if (gCrashCount.fetch_add(1) + 1 > UncaughtExceptionHandler::kMaxReportsPerProcess) return;
    std::string reason = "(null)";
    if (exception) {
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception& e) {
            reason = e.what();
        } catch (...) {
        }
    }
    enterWriter();
    writeReport(reason.data(), reason.size(), nullptr);
    restoreDefaults();
    gWriting.clear();
}

void InstallUncaughtExceptionHandler() {
    UncaughtExceptionHandler::pruneReports();
    UncaughtExceptionHandler::prepareReport();
    if (!gInstalled) {
        gInstalled = true;
        // Not in the signal handler, where it could not allocate.
        UncaughtExceptionHandler::loadUnwinder();
        if (::pipe2(gSymbolPipe, O_CLOEXEC | O_NONBLOCK) != 0) gSymbolPipe[0] = gSymbolPipe[1] = -1;
        // A stack overflow leaves no stack to run the handler on: give this thread another.
        static std::unique_ptr<char[]> altStack(new char[1 << 16]);
        stack_t ss{};
        ss.ss_sp = altStack.get();
        ss.ss_size = 1 << 16;
        ::sigaltstack(&ss, nullptr);
    }
    std::terminate_handler previous = std::set_terminate(terminateHandler);
    if (previous != terminateHandler) gPlatformTerminate = previous;
    struct sigaction sa {};
    sa.sa_sigaction = signalHandlerEntry;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_ONSTACK | SA_SIGINFO;
    for (int s : kCrashSignals) ::sigaction(s, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

void UncaughtExceptionHandler::loadUnwinder() {
    // backtrace opens the unwinder's library (already mapped: the C++ runtime needs it) on its
    // first call; opening it takes the dynamic loader's lock, which a thread loading libcurl holds
    // for tens of milliseconds.
    void* warm[4];
    ::backtrace(warm, 4);
}

std::string UncaughtExceptionHandler::getFilePath() { return yv::Sandbox::documents() + "/" + kFolderName; }

void UncaughtExceptionHandler::createDirectory() { yv::Files::createPrivateFolders(getFilePath()); }

std::vector<std::string> UncaughtExceptionHandler::backtrace() {
    void* frames[kCapturedFrames];
    const int n = ::backtrace(frames, kCapturedFrames);
    std::vector<std::string> lines;
    if (n <= kFirstFrame) return lines;
    const int count = std::min(n - kFirstFrame, kKeptFrames);
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames + kFirstFrame, count), &std::free);
    if (!symbols) return lines;
    for (int i = 0; i < count; ++i) lines.emplace_back(symbols.get()[i]);
    return lines;
}

std::vector<std::string> UncaughtExceptionHandler::reportFiles() {
    std::vector<std::string> files;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(getFilePath(), ec), end; !ec && it != end; it.increment(ec)) {
        // The entry itself, not what a link names: a link to a file of the user's is no report.
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) files.push_back(it->path().string());
    }
    // By file name: the names carry the time, so this is oldest first.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        return std::filesystem::path(a).filename() < std::filesystem::path(b).filename();
    });
    return files;
}

void UncaughtExceptionHandler::pruneReports() {
    auto files = reportFiles();
    if (files.size() <= kMaxStoredReports) return;
    std::error_code ec;
    for (size_t i = 0; i + kMaxStoredReports < files.size(); ++i) std::filesystem::remove(files[i], ec);
}

std::vector<std::pair<std::string, std::string>> UncaughtExceptionHandler::reportsToUpload() {
    pruneReports();
    std::error_code ec;
    std::vector<std::pair<std::string, std::string>> reports;
    for (const auto& path : reportFiles()) {
        bool tooLarge = false;
        if (auto bytes = yv::Files::read(path, kMaxReportBytes, &tooLarge))
            reports.emplace_back(path, std::move(*bytes));
        else if (tooLarge)
            std::filesystem::remove(path, ec);
    }
    return reports;
}

void UncaughtExceptionHandler::prepareReport() {
    createDirectory();
    const int folder = ::open(getFilePath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int old = gFolder.exchange(folder);
    if (old >= 0) ::close(old);

    const std::string head = YVStatisticsManager::getFileHeadString();
    const int next = gHeadIndex.load() == 0 ? 1 : 0;
    gHeadLength[next] = std::min(head.size(), kHeadCapacity);
    std::memcpy(gHead[next], head.data(), gHeadLength[next]);
    gHeadIndex.store(next);

    auto clock = yv::RunLoop::main().clock();
    gClock.store(clock.get());
    gRetiredClock = std::exchange(gClockOwner, std::move(clock));
    // "+0800" for the device's time zone now.
    const std::string zone = yv::DateFormatter("Z").format(NSDateNow());
    int64_t offset = 0;
    if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-')) {
        offset = ((zone[1] - '0') * 10 + (zone[2] - '0')) * 3600 + ((zone[3] - '0') * 10 + (zone[4] - '0')) * 60;
        if (zone[0] == '-') offset = -offset;
    }
    gZoneOffset.store(offset);
}

int32_t UncaughtExceptionHandler::crashCount() { return gCrashCount.load(); }

void UncaughtExceptionHandler::setCrashCountForTesting(int32_t count) { gCrashCount.store(count); }
