#include "Yovenaiphone/data/YVUserAgentManager.h"

#include <mutex>

#include "TMCommon/TMUtility/NSStringMD5Addition.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"
#include "platform/uikit/UIWebView.h"

namespace {
std::mutex gBuildMutex;
// The web view made by the last userAgentString call (the process-wide slot).
std::shared_ptr<UIWebView> gUserAgentWebView;

// The keychain's device identifier as last read (under gBuildMutex). Kept above the keychain:
// whichever store the keychain uses, an agent is built for every request.
struct KnownDeviceIdentifier {
    bool valid = false;
    std::string home;  // the sandbox it was read in
    double readAt = 0;
    std::optional<std::string> identifier;
};
KnownDeviceIdentifier gKnownIdentifier;

// The agent built last, with the text of its checksum (which holds every input but the name).
struct LastAgent {
    std::string check;
    std::string agent;
};
LastAgent gLastAgent;

// Called with gBuildMutex held.
const std::optional<std::string>& knownDeviceIdentifier() {
    KnownDeviceIdentifier& known = gKnownIdentifier;
    const double now = yv::RunLoop::main().now();
    const std::string& home = yv::Sandbox::home();
    if (!known.valid || known.home != home || now < known.readAt ||
        now - known.readAt >= YVUserAgentManager::kDeviceIdentifierRecheck) {
        known.identifier = YVStatisticsManager::defaultManager()->getUUIDfromKeyChain();
        known.home = home;
        known.readAt = now;
        known.valid = true;
    }
    return known.identifier;
}

// "%@" of an identifier that may be missing, as the format writes a missing object.
std::string deviceIdentifierText() {
    const auto& id = knownDeviceIdentifier();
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
    std::string check = version + " " + device.model + " " + device.systemName + " " + device.systemVersion + " " +
                        device.locale + " " + identifier + " " + yv::AppConfig::shared().checksumSalt;
    if (check == gLastAgent.check && !gLastAgent.agent.empty()) return gLastAgent.agent;
    gLastAgent.agent = name + "/" + version + " (" + device.model + "; " + device.systemName + " " +
                       device.systemVersion + "; " + device.locale + "; " + identifier + "; cs:" + FNVhashHEX(check) +
                       ")";
    gLastAgent.check = std::move(check);
    return gLastAgent.agent;
}

std::optional<std::string> YVUserAgentManager::deviceIdentifier() {
    std::lock_guard lk(gBuildMutex);
    return knownDeviceIdentifier();
}

void YVUserAgentManager::forgetDeviceIdentifier() {
    std::lock_guard lk(gBuildMutex);
    gKnownIdentifier.valid = false;
}

std::string YVUserAgentManager::userAgentString() {
    gUserAgentWebView = std::make_shared<UIWebView>(CGRectZero);
    return gUserAgentWebView->stringByEvaluatingJavaScriptFromString("navigator.userAgent");
}
