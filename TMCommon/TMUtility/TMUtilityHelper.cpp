/*
 * Answers small questions about the application by reading the bundle information, sandbox, device
 * profile and reachability status, and converts a few texts. The version and name getters go
 * through infoText, and the composed names build on those getters, so one missing part makes the
 * whole result empty. The setter name is built on UTF-8 bytes, with helpers that keep a multi-byte
 * character in one piece.
 */
#include "TMCommon/TMUtility/TMUtilityHelper.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"
#include "platform/net/Reachability.h"

namespace {
// A value stored under the key with another type, such as a number, counts as missing instead of
// being converted.
std::optional<std::string> infoText(const std::string& key) {
    auto value = TMUtilityHelper::getStringFromInfoPlist(key);
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

// Byte length of the UTF-8 character that starts with `lead`.
size_t utf8CharLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    // A byte that cannot start a character counts as one byte long.
    return 1;
}

// The character at byte `at` upper-cased, and its length in bytes.
std::string upperCharAt(std::string_view text, size_t at, size_t* length) {
    // The length is capped at the bytes left, so a character cut off at the end of the text is not
    // read past its end.
    size_t n = std::min(utf8CharLength(static_cast<unsigned char>(text[at])), text.size() - at);
    *length = n;
    return yv::Text::toUpper(text.substr(at, n));
}
}  // namespace

nlohmann::json TMUtilityHelper::getStringFromInfoPlist(const std::string& key) {
    auto info = yv::BundleInfo::main().infoDictionary();
    auto it = info.find(key);
    return it == info.end() ? nlohmann::json() : *it;
}

std::optional<std::string> TMUtilityHelper::getVersionStr() { return infoText("CFBundleShortVersionString"); }
std::optional<std::string> TMUtilityHelper::getBuildVersionStr() { return infoText("CFBundleVersion"); }
std::optional<std::string> TMUtilityHelper::getAppNameStr() { return infoText("CFBundleDisplayName"); }

std::optional<std::string> TMUtilityHelper::getAppBundleNameStr() {
    auto name = infoText("CFBundleName");
    if (!name) return std::nullopt;
    return *name + "_iphoneapp";
}

std::optional<std::string> TMUtilityHelper::getCheckVersionStr() {
    auto bundleName = getAppBundleNameStr();
    auto version = getVersionStr();
    // The bundle name already carries its suffix here: a bundle named Demo at version 1.2 gives
    // Demo_iphoneapp_1.2.
    if (!bundleName || !version) return std::nullopt;
    return *bundleName + "_" + *version;
}

bool TMUtilityHelper::isNetworkReachableViaWWAN() {
    return Reachability::reachabilityForInternetConnection()->currentReachabilityStatus() ==
           NetworkStatus::ReachableViaWWAN;
}

bool TMUtilityHelper::isNetworkReachableViaWIFI() {
    return Reachability::reachabilityForInternetConnection()->currentReachabilityStatus() ==
           NetworkStatus::ReachableViaWiFi;
}

std::string TMUtilityHelper::getAppDocumentPath() { return yv::Sandbox::documents(); }
std::string TMUtilityHelper::getAppCachePath() { return yv::Sandbox::caches(); }

std::optional<std::string> TMUtilityHelper::getSetterForProperty(std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::string joined(name);
    // Only the first "_" is handled, so a_b_c becomes aB_c and finally setAB_c:.
    if (size_t us = joined.find('_'); us != std::string::npos) {
        if (us + 1 < joined.size()) {
            size_t n = 0;
            std::string upper = upperCharAt(joined, us + 1, &n);
            // The replaced range covers the "_" and all bytes of the old letter; the upper-cased
            // text may have a different length. In user_name, 2 bytes at index 4 become "N".
            joined.replace(us, 1 + n, upper);
        } else {
            joined.erase(us, 1);  // nothing follows the "_"
        }
    }
    // A name of just "_" is empty by now and has no first letter to read.
    if (joined.empty()) return std::nullopt;
    size_t n = 0;
    std::string first = upperCharAt(joined, 0, &n);
    joined.replace(0, n, first);
    return "set" + joined + ":";
}

CGSize TMUtilityHelper::getScreenSize() {
    const auto& device = yv::DeviceProfile::current();
    return CGSizeMake(device.screenWidth * device.screenScale, device.screenHeight * device.screenScale);
}

std::optional<std::string> TMUtilityHelper::utf8StrFromData(const std::vector<uint8_t>& data) {
    std::string text(data.begin(), data.end());
    if (!yv::Text::isValidUTF8(text)) return std::nullopt;
    return text;
}

uint64_t TMUtilityHelper::asciiLengthOfString(std::string_view text) {
    uint64_t length = 0;
    // A character outside the basic plane takes two UTF-16 units and so counts 4, while "a中"
    // counts 1 + 2 = 3.
    for (char16_t unit : yv::Text::toUTF16(text)) length += unit < 128 ? 1 : 2;
    return length;
}
