#pragma once
// Application, path and reachability questions of the in-house library, as class operations.
// Nothing here keeps state; every call reads the bundle, the sandbox, the device profile or a
// new reachability monitor afresh.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/graphics/Geometry.h"

class TMUtilityHelper {
public:
    // The main bundle's "CFBundleShortVersionString", "CFBundleVersion" and "CFBundleDisplayName".
    static std::optional<std::string> getVersionStr();
    static std::optional<std::string> getBuildVersionStr();
    static std::optional<std::string> getAppNameStr();
    // The bundle name ("CFBundleName") followed by "_iphoneapp"; nothing when the bundle has no name.
    static std::optional<std::string> getAppBundleNameStr();
    // getAppBundleNameStr, "_" and getVersionStr; nothing when either is missing.
    static std::optional<std::string> getCheckVersionStr();

    // The general internet status (no probe host) is cellular data / Wi-Fi.
    static bool isNetworkReachableViaWWAN();
    static bool isNetworkReachableViaWIFI();

    // The sandbox's Documents and Caches folders.
    static std::string getAppDocumentPath();
    static std::string getAppCachePath();

    // "set" + the name with its first "_"-joined letter and its first letter upper-cased + ":"
    // (user_name gives setUserName:, title gives setTitle:); nothing for an empty name. A "_" at
    // the very end has no letter after it and is dropped.
    static std::optional<std::string> getSetterForProperty(std::string_view name);

    // The main screen's size in pixels (points × scale).
    static CGSize getScreenSize();

    // The bytes as UTF-8 text; nothing when they are not valid UTF-8.
    static std::optional<std::string> utf8StrFromData(const std::vector<uint8_t>& data);
    // 1 per UTF-16 unit below 128, 2 per any other unit.
    static uint64_t asciiLengthOfString(std::string_view text);

    // The main bundle's information value for the key as stored; null when there is none.
    static nlohmann::json getStringFromInfoPlist(const std::string& key);
};
