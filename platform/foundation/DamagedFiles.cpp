#include "platform/foundation/DamagedFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/foundation/Files.h"
#include "platform/foundation/Locked.h"

namespace {
using Observer = std::function<void(const yv::DamagedFiles::Report&)>;
yv::Locked<Observer>& observer() {
    static yv::Locked<Observer> o;
    return o;
}

// Gives the file its first free name "<path>.damaged", "-2", ... by `place` (0 or -1 with errno,
// EEXIST when the name is taken). Returns that name, or empty when none could be given.
template <typename Place>
std::string firstFreeDamagedName(const std::string& path, Place place) {
    for (int n = 1; n < 1000; ++n) {
        std::string target = path + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n));
        if (place(target) == 0) return target;
        if (errno != EEXIST) break;
    }
    return {};
}

// A copy that never replaces an existing file, for file systems without hard links.
int copyToNewFile(const std::string& from, const std::string& to) {
    auto bytes = yv::Files::read(from);
    if (!bytes) return -1;
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    size_t off = 0;
    while (off < bytes->size()) {
        const ssize_t w = ::write(fd, bytes->data() + off, bytes->size() - off);
        if (w <= 0) break;
        off += static_cast<size_t>(w);
    }
    const bool whole = off == bytes->size() && ::fsync(fd) == 0;
    ::close(fd);
    if (whole) return 0;
    ::unlink(to.c_str());
    errno = EIO;
    return -1;
}
}  // namespace

namespace yv::DamagedFiles {

Report setAside(const std::string& path, const std::string& store, const std::string& reason) {
    Report r{store, path, reason, {}};
    // renameat2 with RENAME_NOREPLACE, so that a name taken meanwhile is never overwritten;
    // a name already taken moves on to the next number.
    r.setAsidePath = firstFreeDamagedName(path, [&](const std::string& target) {
        int moved = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the flag: look first (a race here only costs a number).
            struct stat st {};
            moved = ::lstat(target.c_str(), &st) == 0 ? (errno = EEXIST, -1) : ::rename(path.c_str(), target.c_str());
        }
        return moved;
    });
    report(r);
    return r;
}

Report keepAside(const std::string& path, const std::string& store, const std::string& reason) {
    Report r{store, path, reason, {}};
    // link() never replaces an existing name either.
    r.setAsidePath = firstFreeDamagedName(path, [&](const std::string& target) {
        const int linked = ::link(path.c_str(), target.c_str());
        if (linked != 0 && (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK))
            return copyToNewFile(path, target);
        return linked;
    });
    report(r);
    return r;
}

void report(const Report& r) {
    std::fprintf(stderr, "%s: %s is damaged (%s); %s%s\n", r.store.c_str(), r.path.c_str(), r.reason.c_str(),
                 r.setAsidePath.empty() ? "it could not be set aside" : "set aside as ", r.setAsidePath.c_str());
    const Observer o = std::as_const(observer()).withLocked([](const Observer& set) { return set; });
    if (o) o(r);
}

void setObserver(std::function<void(const Report&)> o) {
    observer().withLocked([&](Observer& set) { set = std::move(o); });
}

}  // namespace yv::DamagedFiles
