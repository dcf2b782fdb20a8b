#include "platform/foundation/Sandbox.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>

#include "platform/foundation/Files.h"

namespace fs = std::filesystem;

namespace {
std::mutex& sandboxMutex() {
    static std::mutex m;
    return m;
}
std::string& homeStorage() {
    static std::string h;
    return h;
}
// The sandbox is the user's alone: its folders are 0700, and those that an earlier version made
// wider are narrowed.
void makeFolders(const std::string& home) {
    for (const char* sub : {"", "Documents", "Library", "Library/Caches", "Library/Preferences", "tmp"}) {
        const std::string folder = *sub ? home + "/" + sub : home;
        yv::Files::createPrivateFolders(folder);
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 077) != 0)
            ::chmod(folder.c_str(), st.st_mode & 0700);
    }
}
std::string defaultHome() {
    if (const char* h = std::getenv("YV_HOME"); h && *h) return h;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/yovena";
    if (const char* u = std::getenv("HOME"); u && *u) return std::string(u) + "/.local/share/yovena";
    return (fs::temp_directory_path() / "yovena").string();
}
}  // namespace

namespace yv::Sandbox {
const std::string& home() {
    std::lock_guard lk(sandboxMutex());
    auto& h = homeStorage();
    if (h.empty()) {
        h = defaultHome();
        makeFolders(h);
    }
    return h;
}

void setHome(const std::string& path) {
    std::lock_guard lk(sandboxMutex());
    homeStorage() = path;
    makeFolders(path);
}

std::string documents() { return home() + "/Documents"; }
std::string library() { return home() + "/Library"; }
std::string caches() { return home() + "/Library/Caches"; }
std::string preferences() { return home() + "/Library/Preferences"; }
std::string tmp() { return home() + "/tmp"; }

std::string makeTemporaryFolder(const std::string& prefix) {
    static std::mutex m;
    std::lock_guard lk(m);
    static std::mt19937_64 rng{std::random_device{}()};
    for (;;) {
        auto p = fs::temp_directory_path() / (prefix + "-" + std::to_string(rng() % 1000000000000ULL));
        if (::mkdir(p.c_str(), 0700) == 0) return p.string();
        if (errno != EEXIST) return {};
    }
}
}  // namespace yv::Sandbox
