#include "platform/foundation/DamagedFiles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace {
std::mutex& damagedFilesMutex() {
    static std::mutex m;
    return m;
}
std::function<void(const yv::DamagedFiles::Report&)>& observer() {
    static std::function<void(const yv::DamagedFiles::Report&)> o;
    return o;
}
}  // namespace

namespace yv::DamagedFiles {

Report setAside(const std::string& path, const std::string& store, const std::string& reason) {
    Report report{store, path, reason, {}};
    // renameat2 with RENAME_NOREPLACE, so that a name taken meanwhile is never overwritten;
    // a name already taken moves on to the next number.
    for (int n = 1; n < 1000 && report.setAsidePath.empty(); ++n) {
        std::string target = path + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n));
        int moved = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the flag: look first (a race here only costs a number).
            struct stat st {};
            moved = ::lstat(target.c_str(), &st) == 0 ? (errno = EEXIST, -1) : ::rename(path.c_str(), target.c_str());
        }
        if (moved == 0)
            report.setAsidePath = target;
        else if (errno != EEXIST)
            break;
    }
    std::fprintf(stderr, "%s: %s is damaged (%s); %s%s\n", store.c_str(), path.c_str(), reason.c_str(),
                 report.setAsidePath.empty() ? "it could not be set aside" : "set aside as ",
                 report.setAsidePath.c_str());
    std::function<void(const Report&)> o;
    {
        std::lock_guard lk(damagedFilesMutex());
        o = observer();
    }
    if (o) o(report);
    return report;
}

void setObserver(std::function<void(const Report&)> o) {
    std::lock_guard lk(damagedFilesMutex());
    observer() = std::move(o);
}

}  // namespace yv::DamagedFiles
