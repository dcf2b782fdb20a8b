#include "platform/foundation/Bundle.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

BundleInfo& BundleInfo::main() {
    static BundleInfo info;
    return info;
}

void BundleInfo::resetToDefaults() { main() = BundleInfo{}; }

nlohmann::json BundleInfo::infoDictionary() const {
    return {{"CFBundleShortVersionString", shortVersion},
            {"CFBundleVersion", buildVersion},
            {"CFBundleDisplayName", displayName},
            {"CFBundleIdentifier", bundleIdentifier},
            {"CFBundleName", bundleName},
            {"CFBundleExecutable", executableName}};
}

DeviceProfile& DeviceProfile::current() {
    static DeviceProfile profile;
    return profile;
}

void DeviceProfile::resetToDefaults() { current() = DeviceProfile{}; }

double DeviceProfile::systemVersionNumber() const {
    // The platform's floatValue of "7.0.4" reads up to the second dot.
    return std::strtod(systemVersion.c_str(), nullptr);
}

namespace Resources {
namespace {
std::mutex& mu() {
    static std::mutex m;
    return m;
}
std::string& folderStorage() {
    static std::string f;
    return f;
}
}  // namespace

const std::string& folder() {
    std::lock_guard lk(mu());
    auto& f = folderStorage();
    if (f.empty()) {
        if (const char* r = std::getenv("YV_RESOURCES"); r && *r) f = r;
#ifdef YV_RESOURCES_DIR
        else f = YV_RESOURCES_DIR;
#else
        else f = "resources";
#endif
    }
    return f;
}

void setFolder(const std::string& path) {
    std::lock_guard lk(mu());
    folderStorage() = path;
}

std::string pathFor(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos) return {};
    auto p = std::filesystem::path(folder()) / name;
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec) ? p.string() : std::string{};
}
}  // namespace Resources
