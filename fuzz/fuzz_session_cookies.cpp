// Fuzzes the keychain item that keeps the service's session cookies across launches
// ("com.yovena.cookies"/"session", a JSON list of cookies): the input is the item's text, read at
// launch by YVCookieManager::restoreCookie into a new cookie store. Beyond "no crash, no
// sanitizer report":
// - only the two session cookies ("y_uid", "y_key") come back, valid and not expired;
// - they never reach the cookie file: the ticket stays in the keychain;
// - an item with nothing to restore is removed; one that restored cookies is kept and restores
//   the same at the next launch.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "Yovenaiphone/data/YVCookieManager.h"
#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/NSHTTPCookieStorage.h"

namespace {
std::vector<NSHTTPCookie> restored() {
    NSHTTPCookieStorage::resetSharedHTTPCookieStorage();
    YVCookieManager::share()->restoreCookie();
    return NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies();
}

std::string describe(const std::vector<NSHTTPCookie>& cookies) {
    std::string out;
    for (const auto& c : cookies) out += c.name + "=" + c.value + "; " + c.domain + c.path + "\n";
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    yv::Keychain::choose(yv::Keychain::Backend::File);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string item(reinterpret_cast<const char*>(data), size);
    // The last input's process ends (writing what its store held) before this one's file is set.
    NSHTTPCookieStorage::resetSharedHTTPCookieStorage();
    std::error_code ec;
    std::filesystem::remove(NSHTTPCookieStorage::defaultFilePath(), ec);
    // The keychain keeps UTF-8 text only.
    if (!yv::Keychain::setPassword(YVCookieManager::kKeychainService, YVCookieManager::kKeychainAccount, item))
        return 0;

    const auto cookies = restored();
    for (const auto& c : cookies) {
        YV_FUZZ_CHECK(c.name == "y_uid" || c.name == "y_key", describe(cookies));
        YV_FUZZ_CHECK(c.isValid() && !c.isExpiredAt(NSDateNow()), describe(cookies));
    }
    // Something that writes the file: another cookie with an expiry.
    NSHTTPCookie theme;
    theme.name = "theme";
    theme.value = "night";
    theme.domain = ".127.0.0.1";
    theme.expiresDate = NSDateNow() + std::chrono::hours(1);
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookie(theme);
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->flush();
    const std::string file = yv::Files::read(NSHTTPCookieStorage::defaultFilePath()).value_or("");
    YV_FUZZ_CHECK(file.find("y_key") == std::string::npos && file.find("y_uid") == std::string::npos, file);

    const auto kept = yv::Keychain::password(YVCookieManager::kKeychainService, YVCookieManager::kKeychainAccount);
    YV_FUZZ_CHECK(kept.has_value() == !cookies.empty(), describe(cookies));
    if (kept) {
        std::vector<NSHTTPCookie> again;
        for (const auto& c : restored())
            if (c.name != "theme") again.push_back(c);
        YV_FUZZ_CHECK(describe(again) == describe(cookies), describe(again) + "\nbefore:\n" + describe(cookies));
    }
    return 0;
}
