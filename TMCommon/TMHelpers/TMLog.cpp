#include "TMCommon/TMHelpers/TMLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/foundation/LogRedaction.h"

namespace {
// Held while the observer is set and while it is called, so that once setObserver returns the
// observer it replaced is neither running nor called again (a test's observer may hold what the
// test is about to destroy, while another thread logs). Recursive for an observer that logs.
std::recursive_mutex& observerMutex() {
    static std::recursive_mutex m;
    return m;
}
std::shared_ptr<TMLog::Observer>& observerSlot() {
    static std::shared_ptr<TMLog::Observer> o;
    return o;
}
std::atomic<bool>& hasObserver() {
    static std::atomic<bool> has{false};
    return has;
}
}  // namespace

namespace TMLog {
std::string redactSecrets(std::string_view text) { return yv::redactSecrets(text); }

void setObserver(Observer observer) {
    std::lock_guard lk(observerMutex());
    observerSlot() = observer ? std::make_shared<Observer>(std::move(observer)) : nullptr;
    hasObserver().store(observerSlot() != nullptr);
}

bool isOn() { return hasObserver().load(std::memory_order_relaxed) || writesToStandardError(); }

bool writesToStandardError() {
#ifdef YV_DEBUG_LOG
    return true;
#else
    static const bool enabled = [] {
        const char* v = std::getenv("YV_DEBUG_LOG");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return enabled;
#endif
}
}  // namespace TMLog

std::string TMLogFormat(const char* format, ...) {
    if (!format) return {};
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    if (n < 0) {
        out.clear();
    } else if (static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, copy);
        out.resize(static_cast<size_t>(n));
    }
    va_end(copy);
    return out;
}

void TMLogMessage(const std::string& level, const std::string& colour, const char* file, const char* function, int line,
                  const std::string& rawMessage) {
    // Whatever the level: a debug line may carry a whole answer, the login exchange's included.
    const std::string message = TMLog::redactSecrets(rawMessage);
    if (hasObserver().load()) {
        std::lock_guard lk(observerMutex());
        // A copy: the observer may replace itself.
        if (const std::shared_ptr<TMLog::Observer> observer = observerSlot()) (*observer)(level, message);
    }
    if (!TMLog::writesToStandardError()) return;
    // The colour escapes are meant for a log viewer, not a terminal: standard error gets plain text.
    const char* base = file ? std::strrchr(file, '/') : nullptr;
    std::fprintf(stderr, "[%s] %s:%d %s: %s\n", level.c_str(), base ? base + 1 : (file ? file : "?"), line,
                 function ? function : "?", message.c_str());
}
