#include "Yovenaiphone/data/YVUserAgentManager.h"

#include <mutex>

#include "TMCommon/TMUtility/NSStringMD5Addition.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Text.h"
#include "platform/uikit/UIWebView.h"

namespace {
std::mutex gBuildMutex;
// The web view made by the last userAgentString call (the process-wide slot).
std::shared_ptr<UIWebView> gUserAgentWebView;

// "%@" of an identifier that may be missing, as the format writes a missing object.
std::string deviceIdentifierText() {
    auto id = YVStatisticsManager::defaultManager()->getUUIDfromKeyChain();
    return id ? *id : "(null)";
}

// CFBundleShortVersionString, or CFBundleVersion when there is no short version.
std::string versionString() {
    const auto& bundle = yv::BundleInfo::main();
    return bundle.shortVersion.empty() ? bundle.buildVersion : bundle.shortVersion;
}
}  // namespace

std::optional<std::string> YVUserAgentManager::customUserAgentString() {
    std::lock_guard lk(gBuildMutex);
    const std::string name = kApplicationName;
    if (!yv::Text::canBeConvertedToASCIILossless(name)) return std::nullopt;
    const auto& device = yv::DeviceProfile::current();
    const std::string version = versionString();
    const std::string identifier = deviceIdentifierText();
    const std::string check = version + " " + device.model + " " + device.systemName + " " + device.systemVersion +
                              " " + device.locale + " " + identifier + " " + yv::AppConfig::shared().checksumSalt;
    return name + "/" + version + " (" + device.model + "; " + device.systemName + " " + device.systemVersion + "; " +
           device.locale + "; " + identifier + "; cs:" + FNVhashHEX(check) + ")";
}

std::string YVUserAgentManager::userAgentString() {
    gUserAgentWebView = std::make_shared<UIWebView>(CGRectZero);
    return gUserAgentWebView->stringByEvaluatingJavaScriptFromString("navigator.userAgent");
}
