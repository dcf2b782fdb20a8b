/*
 * Keeps the device identifier in one keychain entry under a fixed service and account.
 * ensureDeviceIdentifier joins the other methods: it reads the entry and, when that gives nothing
 * usable, generates, saves and reads again.
 */
#include "Yovenaiphone/shell/YVStatisticsManager.h"

#include "platform/foundation/Keychain.h"

std::shared_ptr<YVStatisticsManager> YVStatisticsManager::defaultManager() {
    static auto instance = std::make_shared<YVStatisticsManager>();
    return instance;
}

std::string YVStatisticsManager::generateUUID() const { return identifierForVendor(); }

void YVStatisticsManager::saveUUIDtoKeyChain(const std::string& uuid) const {
    yv::Keychain::setPassword(kKeychainService, kKeychainAccount, uuid);
}

std::optional<std::string> YVStatisticsManager::getUUIDfromKeyChain() const {
    return yv::Keychain::password(kKeychainService, kKeychainAccount);
}

void YVStatisticsManager::deleteUUID() const { yv::Keychain::remove(kKeychainService, kKeychainAccount); }

std::optional<std::string> YVStatisticsManager::ensureDeviceIdentifier() const {
    // An empty stored string counts as missing and is replaced.
    if (auto id = getUUIDfromKeyChain(); id && !id->empty()) return id;
    saveUUIDtoKeyChain(generateUUID());
    // Returns what the keychain now holds, so an identifier that could not be stored is not handed
    // out.
    return getUUIDfromKeyChain();
}
