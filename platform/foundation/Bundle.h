#pragma once
// Bundle information and resources, and the device profile the screens read.
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace yv {

struct BundleInfo {
    std::string shortVersion = "3.6.0";  // CFBundleShortVersionString
    std::string buildVersion = "360";    // CFBundleVersion
    std::string displayName = "悠维";    // CFBundleDisplayName
    std::string bundleIdentifier = "com.yovena.iphone";
    std::string executableName = "Yovena";
    std::string bundleName = "Yovena";  // CFBundleName

    static BundleInfo& main();  // settable by tests
    static void resetToDefaults();
    // The info dictionary under the platform's key names.
    nlohmann::json infoDictionary() const;
};

struct DeviceProfile {
    std::string model = "iPhone";
    std::string machine = "iPhone7,2";
    std::string systemName = "iPhone OS";
    std::string systemVersion = "8.1";
    std::string deviceName = "Yovena Demo iPhone";
    double screenWidth = 320;
    double screenHeight = 568;
    double screenScale = 2;
    std::string locale = "zh_CN";
    std::string preferredLanguage = "zh-Hans";
    std::string timeZone = "Asia/Shanghai";

    static DeviceProfile& current();  // settable by tests
    static void resetToDefaults();
    // The system version as a number ("8.1" -> 8.1, "7.0.4" -> 7.0).
    double systemVersionNumber() const;
};

namespace Resources {
// The folder of bundled resources: YV_RESOURCES when set, else the program's (ProgramFolders.h:
// the installed ones beside the executable, or resources/ of the source tree it was built from).
std::string folder();  // a copy: another thread may set it meanwhile
void setFolder(const std::string& path);
// Path of a bundled file, or empty when there is none.
std::string pathFor(const std::string& name);
}  // namespace Resources

}  // namespace yv
