#pragma once
// The one log function of the application and the macros that call it.
//
//   TMLogWarn("No setter found. %s", setter.c_str());
//
// The message is formatted by the caller (printf style) and handed to TMLogMessage with the
// level, its colour escape, the calling file, function and line. TMLogMessage hides the secrets
// a message may carry (TMLog::redactSecrets) before any observer or standard error sees it,
// whatever the level. The shipped configuration writes nothing anywhere. A development build
// writes to standard error: set the environment variable YV_DEBUG_LOG=1, or compile TMCommon with
// -DYV_DEBUG_LOG.
#include <functional>
#include <string>
#include <string_view>

// Colour escapes: the escape character followed by the colour text.
#define TM_LOG_COLOR_DEBUG "\x1b#00FF00"
#define TM_LOG_COLOR_INFO "\x1b#00000m"
#define TM_LOG_COLOR_WARN "\x1b#FFFF00"
#define TM_LOG_COLOR_ERROR "\x1b#FF0000"

void TMLogMessage(const std::string& level, const std::string& colour, const char* file, const char* function, int line,
                  const std::string& message);

// printf-style formatting of a log message.
std::string TMLogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The arguments are evaluated and the message formatted only while messages go somewhere
// (TMLog::isOn()): a large answer handed to TMLogDebug costs nothing in the shipped configuration.
#define TM_LOG_AT(level, colour, ...)                                                                           \
    do {                                                                                                        \
        if (TMLog::isOn()) TMLogMessage(level, colour, __FILE__, __func__, __LINE__, TMLogFormat(__VA_ARGS__)); \
    } while (0)
#define TMLogDebug(...) TM_LOG_AT("DEBUG", TM_LOG_COLOR_DEBUG, __VA_ARGS__)
#define TMLogInfo(...) TM_LOG_AT("INFO", TM_LOG_COLOR_INFO, __VA_ARGS__)
#define TMLogWarn(...) TM_LOG_AT("WARN", TM_LOG_COLOR_WARN, __VA_ARGS__)
#define TMLogError(...) TM_LOG_AT("ERROR", TM_LOG_COLOR_ERROR, __VA_ARGS__)

namespace TMLog {
// Development aid: every message is also handed to this observer (tests check warnings with
// it), on the thread that logs it, one call at a time. Pass nullptr to remove it. Safe to call
// from any thread; once it returns, the observer it replaced is neither running nor called again.
using Observer = std::function<void(const std::string& level, const std::string& message)>;
void setObserver(Observer observer);
// True when messages go to standard error (development configuration).
bool writesToStandardError();
// True when messages go anywhere: to standard error or to an observer.
bool isOn();
// The text with the values of secrets replaced by "***" (yv::redactSecrets,
// platform/foundation/LogRedaction.h, which says what is hidden; the account library, which stands
// on the platform only, hides its lines' secrets with it too).
std::string redactSecrets(std::string_view text);
}  // namespace TMLog
