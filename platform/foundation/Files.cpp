#include "platform/foundation/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
bool isTemporaryNameNumber(std::string_view s, size_t maxDigits) {
    return !s.empty() && s.size() <= maxDigits && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process that wrote a temporary file: "<name>.tmp-<pid>" or "<name>.tmp-<pid>-<n>".
std::optional<pid_t> interruptedWriter(const std::string& fileName) {
    const size_t mark = fileName.rfind(".tmp-");
    if (mark == std::string::npos || mark == 0) return std::nullopt;
    std::string_view rest = std::string_view(fileName).substr(mark + 5);
    const size_t dash = rest.find('-');
    std::string_view pid = rest.substr(0, dash);
    if (!isTemporaryNameNumber(pid, 9)) return std::nullopt;
    if (dash != std::string_view::npos && !isTemporaryNameNumber(rest.substr(dash + 1), 20)) return std::nullopt;
    return static_cast<pid_t>(std::stol(std::string(pid)));
}

bool writerIsRunning(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }
}  // namespace

namespace yv::Files {
std::optional<std::string> read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool writeAtomically(const std::string& path, std::string_view contents, unsigned mode) {
    namespace fs = std::filesystem;
    createPrivateFolders(fs::path(path).parent_path().string());
    // A name of its own for every write, so that writes of the same file from several threads
    // (or processes) never share a temporary file.
    static std::atomic<uint64_t> serial{0};
    std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    ::fchmod(fd, mode);
    size_t off = 0;
    while (off < contents.size()) {
        ssize_t w = ::write(fd, contents.data() + off, contents.size() - off);
        if (w <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        off += static_cast<size_t>(w);
    }
    // A full disk can show only here; a file that did not reach the disk must not replace the old.
    bool synced = ::fsync(fd) == 0;
    if (::close(fd) != 0 || !synced) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename lives in the folder: until the folder reaches the disk, a power cut can bring
    // the old file back after the write was reported done. The new file is in place by now, so
    // a folder that cannot be synced (a file system without it) does not make the write fail:
    // callers would undo what readers already see.
    std::string folder = fs::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool createPrivateFolders(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && parent != fs::path(path)) createPrivateFolders(parent.string());
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return fs::is_directory(path, ec);
}

std::vector<std::string> removeInterruptedWrites(const std::string& folder, bool recursive) {
    namespace fs = std::filesystem;
    std::vector<std::string> removed;
    auto consider = [&](const fs::directory_entry& entry) {
        std::error_code ec;
        auto pid = interruptedWriter(entry.path().filename().string());
        if (!pid || writerIsRunning(*pid) || !fs::is_regular_file(entry.symlink_status(ec))) return;
        if (fs::remove(entry.path(), ec)) removed.push_back(entry.path().string());
    };
    std::error_code ec;
    const auto options = fs::directory_options::skip_permission_denied;
    if (recursive) {
        for (fs::recursive_directory_iterator it(folder, options, ec), end; !ec && it != end; it.increment(ec))
            consider(*it);
    } else {
        for (fs::directory_iterator it(folder, options, ec), end; !ec && it != end; it.increment(ec)) consider(*it);
    }
    return removed;
}
}  // namespace yv::Files
