#include "Yovenaiphone/data/YVUsageLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <tuple>

#include "platform/foundation/DamagedFiles.h"
#include "platform/foundation/Files.h"

namespace {
// The event lines without their oldest ones, so that `room` more bytes fit under the cap with
// a quarter of it to spare (the file is not rewritten for every line once it is full).
std::string dropOldestLines(const std::string& head, std::string events, size_t room) {
    const size_t budget = YVUsageLog::kMaxLogBytes * 3 / 4;
    const size_t keep = budget > head.size() + room ? budget - head.size() - room : 0;
    if (events.size() <= keep) return events;
    size_t cut = events.size() - keep;
    const size_t nl = events.find('\n', cut == 0 ? 0 : cut - 1);
    cut = nl == std::string::npos ? events.size() : nl + 1;
    return events.substr(cut);
}

bool appendBytes(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);  // a log an earlier version made readable by others is narrowed
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
    ::close(fd);
    return done == bytes.size();
}

// The file's text within the read budget. A file past it is set aside, and reads as none.
std::optional<std::string> readUsageFile(const std::string& path) {
    bool tooLarge = false;
    auto text = yv::Files::read(path, YVUsageLog::kMaxReadBytes, &tooLarge);
    if (tooLarge) yv::DamagedFiles::setAside(path, "UsageLog", "larger than a usage log grows");
    return text;
}
}  // namespace

std::pair<std::string, std::string> YVUsageLog::splitHead(const std::string& content) {
    const size_t nl = content.find('\n');
    if (nl == std::string::npos) return {content, {}};
    return {content.substr(0, nl + 1), content.substr(nl + 1)};
}

void YVUsageLog::append(const std::string& path, const std::function<std::string()>& headLine,
                        const std::string& bytes) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            if (!appendBytes(path, headLine())) return;
        }
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return;
    if (size + bytes.size() > kMaxLogBytes) {
        auto content = readUsageFile(path);
        std::string head, events;
        if (content) std::tie(head, events) = splitHead(*content);
        if (!content || head.size() + bytes.size() > kMaxLogBytes) {
            // Set aside, unreadable, or a head line this log never wrote that leaves no room: a
            // new log.
            head = headLine();
            events.clear();
            if (head.size() + bytes.size() > kMaxLogBytes) return;  // bytes that cannot fit at all
        }
        if (!yv::Files::writeAtomically(path, head + dropOldestLines(head, std::move(events), bytes.size()), 0600))
            return;
    }
    appendBytes(path, bytes);
}

void YVUsageLog::restoreSnapshot(const std::string& snapshotPath, const std::string& logPath) {
    auto snapshot = readUsageFile(snapshotPath);
    if (!snapshot) return;
    if (!snapshot->empty() && snapshot->back() != '\n') snapshot->push_back('\n');
    std::string newer;
    if (auto log = readUsageFile(logPath)) newer = splitHead(*log).second;
    auto [head, events] = splitHead(*snapshot);
    events += newer;
    if (head.size() + events.size() > kMaxLogBytes) events = dropOldestLines(head, std::move(events), 0);
    if (yv::Files::writeAtomically(logPath, head + events, 0600)) {
        std::error_code ec;
        std::filesystem::remove(snapshotPath, ec);
    }
}

std::optional<std::string> YVUsageLog::takeSnapshot(const std::string& logPath, const std::string& snapshotPath) {
    restoreSnapshot(snapshotPath, logPath);
    std::error_code ec;
    if (!std::filesystem::exists(logPath, ec)) return std::nullopt;
    std::filesystem::rename(logPath, snapshotPath, ec);
    if (ec) return std::nullopt;
    auto bytes = readUsageFile(snapshotPath);
    if (!bytes) restoreSnapshot(snapshotPath, logPath);
    return bytes;
}
