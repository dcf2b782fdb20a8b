/*
 * Decides whether an update alert may show, from a version comparison and the date stored at the
 * last answer. updateAvailableForAlert only reads that date; the waiting time starts anew when
 * cacheUpdateTime is called.
 */
#include "Yovenaiphone/services/YVUpdateManager.h"

#include "TMCommon/TMUtility/NSStringVersionCheck.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSUserDefaults.h"

namespace {
// An empty version becomes nullopt, which makes updateAvailable answer false instead of comparing
// an empty text.
std::optional<std::string> installedVersion() {
    const std::string& v = yv::BundleInfo::main().shortVersion;
    if (v.empty()) return std::nullopt;
    return v;
}
}  // namespace

std::shared_ptr<YVUpdateManager> YVUpdateManager::sharedManager() {
    static auto instance = std::make_shared<YVUpdateManager>();  // thread-safe static initialisation
    return instance;
}

std::string YVUpdateManager::appStoreURL() {
    return "itms-apps://itunes.apple.com/app/id" + yv::AppConfig::shared().appStoreId;
}

bool YVUpdateManager::updateAvailable(const std::string& version) const {
    auto installed = installedVersion();
    return installed && compareVersion(*installed, version) == -1;
}

bool YVUpdateManager::updateAvailableForAlert(const std::string& version) {
    if (!updateAvailable(version)) {
        setUpdate(false);
        return false;
    }
    // Set before the waiting time is tested, so bReadForUpdate reports the later version even
    // while the alert is held back.
    setUpdate(true);
    auto last = NSUserDefaults::standardUserDefaults().dateForKey(kUpdateLastDateKey);
    // 100000 seconds after an answer the alert is still held back; at exactly 172800 (two days) it
    // may show. With no stored date it shows at once.
    if (last && NSDateSeconds(NSDateNow()) - NSDateSeconds(*last) < kAlertInterval) return false;
    bDone = true;
    return true;
}

void YVUpdateManager::cacheUpdateTime() {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setDate(NSDateNow(), kUpdateLastDateKey);
    defaults.synchronize();
}

// Only the flags are reset; a date stored under kUpdateLastDateKey stays and still holds alerts
// back.
void YVUpdateManager::resetForTesting() {
    bReadForUpdate = false;
    bDone = false;
}
