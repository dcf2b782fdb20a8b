/*
 * Checks the helpers that report on the app and its device: setter names, text lengths, bundle and
 * screen values, sandbox paths, network kind and the Wi-Fi address. Most tests first write known
 * values into shared process-wide objects such as the bundle, the device profile and the forced
 * network status, then read them back through the helper. The address lookup takes its interface
 * list as an argument, so its rules can be tried without a real network.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <nlohmann/json.hpp>

#include "TMCommon/TMUtility/TMUtilityHelper.h"
#include "Yovenaiphone/data/YVIPTool.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/Reachability.h"

// The first letter after "set" is raised and the rest keeps its case, so "dataID" becomes
// "setDataID:". A property with no letters to use, "" or "_", has no setter.
TEST(TMUtilityHelper, SetterNames) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"", std::nullopt},     {"x", "setX:"},
        {"title", "setTitle:"}, {"user_name", "setUserName:"},
        {"_name", "setName:"},  {"first_second_third", "setFirstSecond_third:"},  // only the first "_" is joined
        {"name_", "setName:"},  // nothing follows the "_": it is dropped
        {"_", std::nullopt},    {"dataID", "setDataID:"},
    };
    for (const auto& [property, setter] : cases)
        EXPECT_EQ(TMUtilityHelper::getSetterForProperty(property), setter) << property;
}

// Length counts one for an ASCII character and two for each other UTF-16 unit: "ab问" is 1 + 1 + 2
// = 4. Decoding is strict: a cut-off or invalid sequence gives no text at all, not a partial one.
TEST(TMUtilityHelper, TextLengthsAndDecoding) {
    EXPECT_EQ(TMUtilityHelper::asciiLengthOfString(""), 0u);
    EXPECT_EQ(TMUtilityHelper::asciiLengthOfString("ab问"), 4u);
    EXPECT_EQ(TMUtilityHelper::asciiLengthOfString("a😀"), 5u);  // two UTF-16 units of 2
    EXPECT_EQ(TMUtilityHelper::utf8StrFromData({'o', 'k'}), "ok");
    EXPECT_EQ(TMUtilityHelper::utf8StrFromData({0xE9, 0x97, 0xAE}), "问");
    EXPECT_EQ(TMUtilityHelper::utf8StrFromData({0xE9, 0x97}), std::nullopt);
    EXPECT_EQ(TMUtilityHelper::utf8StrFromData({0xFF, 'a'}), std::nullopt);
}

TEST(TMUtilityHelper, BundleDeviceAndSandbox) {
    auto& bundle = yv::BundleInfo::main();
    bundle.shortVersion = "3.7.1";
    bundle.buildVersion = "371";
    bundle.displayName = "悠维";
    EXPECT_EQ(TMUtilityHelper::getVersionStr(), "3.7.1");
    EXPECT_EQ(TMUtilityHelper::getBuildVersionStr(), "371");
    EXPECT_EQ(TMUtilityHelper::getAppNameStr(), "悠维");
    EXPECT_EQ(TMUtilityHelper::getStringFromInfoPlist("CFBundleVersion"), "371");
    // A key that is not in the plist gives a JSON null, so callers must test the type before
    // calling get().
    EXPECT_TRUE(TMUtilityHelper::getStringFromInfoPlist("NoSuchKey").is_null());

    // The bundle name is not set by this test, so both outcomes are accepted: the derived names
    // are built from it, or are missing along with it.
    auto name = TMUtilityHelper::getStringFromInfoPlist("CFBundleName");
    if (name.is_string()) {
        EXPECT_EQ(TMUtilityHelper::getAppBundleNameStr(), name.get<std::string>() + "_iphoneapp");
        EXPECT_EQ(TMUtilityHelper::getCheckVersionStr(), name.get<std::string>() + "_iphoneapp_3.7.1");
    } else {
        EXPECT_EQ(TMUtilityHelper::getAppBundleNameStr(), std::nullopt);
        EXPECT_EQ(TMUtilityHelper::getCheckVersionStr(), std::nullopt);
    }

    yv::DeviceProfile::current().screenWidth = 375;
    yv::DeviceProfile::current().screenHeight = 667;
    yv::DeviceProfile::current().screenScale = 2;
    // The size is in pixels, points times scale: 375 * 2 = 750 and 667 * 2 = 1334.
    EXPECT_EQ(TMUtilityHelper::getScreenSize(), CGSizeMake(750, 1334));

    EXPECT_EQ(TMUtilityHelper::getAppDocumentPath(), yv::Sandbox::documents());
    EXPECT_EQ(TMUtilityHelper::getAppCachePath(), yv::Sandbox::caches());
}

TEST(TMUtilityHelper, ReachabilityKinds) {
    const std::tuple<NetworkStatus, bool, bool> cases[] = {
        {NetworkStatus::NotReachable, false, false},
        {NetworkStatus::ReachableViaWiFi, true, false},
        {NetworkStatus::ReachableViaWWAN, false, true},
    };
    for (const auto& [status, wifi, wwan] : cases) {
        // The forced status is shared by the whole process. The checks below are EXPECTs, which do
        // not leave the test, so the clearing after the loop is still reached.
        Reachability::setForcedStatus(status);
        EXPECT_EQ(TMUtilityHelper::isNetworkReachableViaWIFI(), wifi) << int(status);
        EXPECT_EQ(TMUtilityHelper::isNetworkReachableViaWWAN(), wwan) << int(status);
    }
    Reachability::clearForcedStatus();
}

// Only IPv4 entries of "en0" count, and a later one replaces an earlier one. Without such an entry
// the result is the word "error", which callers must tell apart from an address.
TEST(YVIPTool, TheLastIPv4AddressOfTheWiFiInterfaceWins) {
    EXPECT_EQ(YVIPTool::addressFromInterfaces({}), "error");
    EXPECT_EQ(YVIPTool::addressFromInterfaces({{"lo", AF_INET, "127.0.0.1"}, {"en0", AF_INET6, "fe80::1"}}), "error");
    EXPECT_EQ(YVIPTool::addressFromInterfaces({{"en0", AF_INET, "192.168.1.4"},
                                               {"en1", AF_INET, "10.0.0.2"},
                                               {"en0", AF_INET6, "fe80::1"},
                                               {"en0", AF_INET, "192.168.1.9"}}),
              "192.168.1.9");
    // The machine's own list: an address in dotted form, or "error" when there is no "en0".
    std::string own = YVIPTool::getIPAddress();
    EXPECT_TRUE(own == "error" || std::count(own.begin(), own.end(), '.') == 3) << own;
}
