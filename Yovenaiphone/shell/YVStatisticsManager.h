#pragma once
// Usage statistics and the device identifier. The identifier is the vendor identifier taken
// once and kept in the keychain, so it survives reinstallation even if the vendor
// identifier changes.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSObject.h"

class YVStatisticsManager : public NSObject {
public:
    static std::shared_ptr<YVStatisticsManager> defaultManager();

    std::string generateUUID() const;
    void saveUUIDtoKeyChain(const std::string& uuid) const;
    // The stored identifier, or nothing before one was stored (or when it cannot be read).
    std::optional<std::string> getUUIDfromKeyChain() const;
    void deleteUUID() const;
    // The identifier for use: the stored one, or a new one generated and stored now.
    std::optional<std::string> ensureDeviceIdentifier() const;

    static constexpr const char* kKeychainService = "com.yovena.yv";
    static constexpr const char* kKeychainAccount = "user";
};
