#pragma once
// Crash reports. When the process dies of an uncaught C++ exception or of SIGABRT, SIGILL,
// SIGSEGV, SIGFPE or SIGBUS, a short report is written to a file of its own before the process
// ends; the next launch uploads the reports (YVStatisticsManager).
//
// Report file: Documents/UncaughtExceptionHandler/ios_crash_<yyyyMMddHHmmssSSS>.log, local time
// of the device's time zone on the run loop's clock (calendar year, 24-hour clock, so names sort
// by time). Content, UTF-8: the usage log's head line (only when the file is created), then
//
//   reason:
//   <reason>
//   userInfo:
//   (
//       "<call-stack line>",
//       ...
//   )
//
// The reason is the exception's what() text (or "(null)" when it has none) or
// "Signal <number> was raised."; the call-stack lines are five frames as the platform's
// backtrace_symbols_fd writes them: from the interrupted instruction on for a signal, frames 4
// to 8 of the crashing thread for an exception.
//
// The handlers do only async-signal-safe work: the folder is opened, the head line prepared and
// the time zone's offset read when they are installed (and again by prepareReport); the report
// is written with write(2) on the crashing thread. Afterwards the default actions are restored
// and the same signal raised again (an exception goes to the platform's own terminate handler,
// which prints its name and reason and aborts), so the process ends as it would have without
// the handlers. At most 10 crashes per process are handled; from the eleventh on a handler only
// restores the default action and raises the signal again. SIGPIPE is ignored process-wide: a
// peer closing a connection is a routine network error, not a crash.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

// Installs the terminate handler, then the signal handler for SIGABRT, SIGILL, SIGSEGV, SIGFPE and
// SIGBUS (by name: their numbers differ between systems), in that order, with an alternate signal
// stack for the calling thread so that a stack overflow is reported too. Ignores SIGPIPE.
// Prepares the report (UncaughtExceptionHandler::prepareReport) and keeps at most
// UncaughtExceptionHandler::kMaxStoredReports report files, dropping the oldest. Main thread.
void InstallUncaughtExceptionHandler();
// The uncaught-exception handler: counts the crash and writes the report of `exception`, then
// restores the defaults. Returns to its caller, which ends the process (the installed terminate
// handler hands over to the platform's own).
void HandleException(const std::exception_ptr& exception);
// The handler of the five crash signals: counts, writes the report, restores the defaults and
// raises `signal` again. Async-signal-safe.
void SignalHandler(int signal);

class UncaughtExceptionHandler {
public:
    static constexpr int32_t kMaxReportsPerProcess = 10;
    // Report files kept in the folder; the oldest beyond it are deleted at installation and
    // before an upload.
    static constexpr size_t kMaxStoredReports = 20;
    static constexpr const char* kFolderName = "UncaughtExceptionHandler";
    static constexpr const char* kFilePrefix = "ios_crash_";

    // The report folder: Documents/UncaughtExceptionHandler.
    static std::string getFilePath();
    // Creates the report folder (with intermediate folders) when it does not exist; errors are
    // ignored.
    static void createDirectory();
    // Loads the unwinder that backtrace() uses, which the platform's backtrace loads on first use
    // (allocating, and waiting for the dynamic loader while another thread loads a library).
    // InstallUncaughtExceptionHandler does it; a process that loads libraries on other threads
    // at its start calls it before starting them, so that its launch does not wait for them.
    static void loadUnwinder();
    // The call-stack lines of frames 4 to 8 of the calling thread (outside a signal handler).
    static std::vector<std::string> backtrace();
    // The report files in the folder and the folders under it, oldest first (their names sort by
    // time): regular files only, never a link (which could name any file of the user's).
    static std::vector<std::string> reportFiles();
    // Deletes the oldest report files beyond kMaxStoredReports.
    static void pruneReports();
    // A report is a few kilobytes; a file larger than this was not written by the handlers.
    static constexpr size_t kMaxReportBytes = 1 << 20;
    // What the upload sends: pruneReports, then each report file with its bytes, oldest first.
    // A file larger than kMaxReportBytes is deleted unread (the folder is the handlers' own).
    static std::vector<std::pair<std::string, std::string>> reportsToUpload();

    // Opens the folder, builds the head line and reads the time zone's offset for the next
    // report; the launch work calls it again once the device identifier is known. Main thread.
    static void prepareReport();

    // The crashes counted so far in this process.
    static int32_t crashCount();
    // Sets the counter (tests: the eleventh crash of one process).
    static void setCrashCountForTesting(int32_t count);
};
