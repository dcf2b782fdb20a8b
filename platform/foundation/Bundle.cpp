/*
 * Keeps two process-wide records, the application's identity and the device profile, and finds
 * resource files on disk. Both records start from the defaults in their structs and are handed out
 * by mutable reference. Resource lookups share one folder string behind a lock, chosen at the
 * first request and then kept.
 */
#include "platform/foundation/Bundle.h"

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/foundation/Locked.h"
#include "platform/foundation/ProgramFolders.h"

yv::BundleInfo& yv::BundleInfo::main() {
    static yv::BundleInfo info;
    return info;
}

void yv::BundleInfo::resetToDefaults() { main() = yv::BundleInfo{}; }

nlohmann::json yv::BundleInfo::infoDictionary() const {
    // Each element is a pair that starts with a string, so nlohmann::json builds an object here,
    // not an array.
    return {{"CFBundleShortVersionString", shortVersion},
            {"CFBundleVersion", buildVersion},
            {"CFBundleDisplayName", displayName},
            {"CFBundleIdentifier", bundleIdentifier},
            {"CFBundleName", bundleName},
            {"CFBundleExecutable", executableName}};
}

yv::DeviceProfile& yv::DeviceProfile::current() {
    static yv::DeviceProfile profile;
    return profile;
}

void yv::DeviceProfile::resetToDefaults() { current() = yv::DeviceProfile{}; }

double yv::DeviceProfile::systemVersionNumber() const {
    // The platform's floatValue of "7.0.4" reads up to the second dot.
    return std::strtod(systemVersion.c_str(), nullptr);
}

namespace yv::Resources {
namespace {
yv::Locked<std::string>& folderStorage() {
    static yv::Locked<std::string> f;
    return f;
}
}  // namespace

std::string folder() {
    return folderStorage().withLocked([](std::string& f) {
        // Empty means not chosen yet. The choice is stored, so a later change of YV_RESOURCES goes
        // unseen until setFolder is given an empty path.
        if (f.empty()) {
            if (const char* r = std::getenv("YV_RESOURCES"); r && *r)
                f = r;
            else if (const std::string& shipped = ProgramFolders::current().resources; !shipped.empty())
                f = shipped;
            else
                f = "resources";
        }
        return f;
    });
}

void setFolder(const std::string& path) {
    folderStorage().withLocked([&](std::string& f) { f = path; });
}

std::string pathFor(const std::string& name) {
    // Two dots anywhere refuse the name, even in "a..b.png".
    if (name.empty() || name.find("..") != std::string::npos) return {};
    auto p = std::filesystem::path(folder()) / name;
    std::error_code ec;
    // With the error_code a failed lookup counts as no file instead of throwing; a directory gives
    // an empty path too.
    return std::filesystem::is_regular_file(p, ec) ? p.string() : std::string{};
}
}  // namespace yv::Resources
