#include "platform/foundation/Sandbox.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <system_error>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/Locked.h"

namespace fs = std::filesystem;

namespace {
std::mutex& sandboxMutex() {
    static std::mutex m;
    return m;
}
yv::Sandbox::Folders& foldersStorage() {
    static yv::Sandbox::Folders f;
    return f;
}

// The sandbox is the user's alone: its folders are 0700, and those that an earlier version made
// wider are narrowed.
void makePrivateFolder(const std::string& folder) {
    yv::Files::createPrivateFolders(folder);
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 077) != 0)
        ::chmod(folder.c_str(), st.st_mode & 0700);
}

// Moves one entry to a place that does not exist yet; across file systems by a copy that is
// removed again when it could not be completed (the entry then stays where it was).
void moveEntry(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec || ec != std::errc::cross_device_link) return;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        fs::remove_all(to, ec);
        return;
    }
    fs::remove_all(from, ec);
}

// Moves what `from` holds into `to`, entry by entry, leaving where they are the entries `to` has
// already; `from` goes once it is empty.
void moveLeftovers(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_directory(from, ec) || fs::equivalent(from, to, ec)) return;
    std::vector<fs::path> entries;
    for (auto it = fs::directory_iterator(from, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        entries.push_back(it->path());
    for (const fs::path& entry : entries) {
        const fs::path target = to / entry.filename();
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        moveEntry(entry, target);
    }
    fs::remove(from, ec);  // only when empty
}

// An XDG base folder: the variable when it holds an absolute path, else the default under HOME.
std::string xdgFolder(const std::function<std::string(const char*)>& environment, const char* variable,
                      const char* underHome) {
    const std::string set = environment(variable);
    if (!set.empty() && set.front() == '/') return set;
    const std::string user = environment("HOME");
    if (!user.empty()) return user + "/" + underHome;
    return (fs::temp_directory_path() / underHome).string();
}

std::string fromProcessEnvironment(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
}  // namespace

namespace yv::Sandbox {
Folders foldersFor(const std::function<std::string(const char*)>& environment) {
    if (const std::string home = environment("YV_HOME"); !home.empty())
        return {home, home + "/Library/Preferences", home + "/Library/Caches"};
    return {xdgFolder(environment, "XDG_DATA_HOME", ".local/share") + "/yovena",
            xdgFolder(environment, "XDG_CONFIG_HOME", ".config") + "/yovena",
            xdgFolder(environment, "XDG_CACHE_HOME", ".cache") + "/yovena"};
}

namespace {
void useFoldersLocked(const Folders& folders) {
    for (const char* sub : {"", "Documents", "Library", "tmp"})
        makePrivateFolder(*sub ? folders.home + "/" + sub : folders.home);
    makePrivateFolder(folders.preferences);
    makePrivateFolder(folders.caches);
    moveLeftovers(folders.home + "/Library/Preferences", folders.preferences);
    moveLeftovers(folders.home + "/Library/Caches", folders.caches);
    foldersStorage() = folders;
}
}  // namespace

void setFolders(const Folders& folders) {
    std::lock_guard lk(sandboxMutex());
    useFoldersLocked(folders);
}

std::string home() {
    std::lock_guard lk(sandboxMutex());
    auto& f = foldersStorage();
    if (f.home.empty()) useFoldersLocked(foldersFor(fromProcessEnvironment));
    return f.home;
}

void setHome(const std::string& path) { setFolders({path, path + "/Library/Preferences", path + "/Library/Caches"}); }

std::string documents() { return home() + "/Documents"; }
std::string library() { return home() + "/Library"; }
std::string caches() {
    home();
    std::lock_guard lk(sandboxMutex());
    return foldersStorage().caches;
}
std::string preferences() {
    home();
    std::lock_guard lk(sandboxMutex());
    return foldersStorage().preferences;
}
std::string tmp() { return home() + "/tmp"; }

std::string makeTemporaryFolder(const std::string& prefix) {
    static yv::Locked<std::mt19937_64> rng{std::in_place, std::random_device{}()};
    for (;;) {
        const uint64_t n = rng.withLocked([](std::mt19937_64& r) { return r() % 1000000000000ULL; });
        auto p = fs::temp_directory_path() / (prefix + "-" + std::to_string(n));
        if (::mkdir(p.c_str(), 0700) == 0) return p.string();
        if (errno != EEXIST) return {};
    }
}
}  // namespace yv::Sandbox
