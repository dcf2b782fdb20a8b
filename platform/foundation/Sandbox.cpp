#include "platform/foundation/Sandbox.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>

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
void makeFolders(const std::string& home) {
    std::error_code ec;
    for (const char* sub : {"Documents", "Library/Caches", "Library/Preferences", "tmp"})
        fs::create_directories(fs::path(home) / sub, ec);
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
        std::error_code ec;
        if (fs::create_directory(p, ec)) return p.string();
    }
}
}  // namespace yv::Sandbox
