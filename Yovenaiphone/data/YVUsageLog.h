#pragma once
// The files of the usage log (YVStatisticsManager): the log, a head line then one line per event,
// kept under kMaxLogBytes by dropping the oldest event lines; and its sending snapshot, the log
// renamed while it is uploaded, whose lines go back in front of the log's when the upload fails.
// Apart from the manager so that what reads the files can be exercised on its own.
//
// Both files are read within a budget (kMaxReadBytes, four times the cap): a file larger than
// that was not written here; it is set aside (yv::DamagedFiles) and the log starts anew. Every
// write of a whole file is atomic, mode 0600. Main thread.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

class YVUsageLog {
public:
    static constexpr size_t kMaxLogBytes = 512 * 1024;
    static constexpr size_t kMaxReadBytes = 4 * kMaxLogBytes;

    // Appends `bytes` (whole lines) to the log at `path`, made with the head line `headLine()`
    // gives first when it does not exist. When the log would pass the cap, the oldest event lines
    // go first (with a quarter of the cap to spare); a log whose head line leaves no room starts
    // anew with `headLine()`; bytes that cannot fit beside a head line at all are dropped.
    static void append(const std::string& path, const std::function<std::string()>& headLine, const std::string& bytes);
    // The snapshot's lines back in front of the log's (the log's head line dropped), under the
    // cap, then no snapshot. Nothing when there is no snapshot.
    static void restoreSnapshot(const std::string& snapshotPath, const std::string& logPath);
    // What to send: a snapshot left by an upload that never ended goes back first, then the log
    // becomes the snapshot, whose bytes are answered. Nothing when there is no log (or it cannot
    // be read, in which case it stays the log).
    static std::optional<std::string> takeSnapshot(const std::string& logPath, const std::string& snapshotPath);

    // The head line of a log's text (with its line feed), and the lines after it.
    static std::pair<std::string, std::string> splitHead(const std::string& content);
};
