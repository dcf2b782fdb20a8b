/*
 * Checks that the device identifier is taken from the vendor identifier once, kept in the
 * keychain, and read from there afterwards. ensureDeviceIdentifier() has to run before
 * getUUIDfromKeyChain() can return anything, and a stored value that is not empty wins from then
 * on.
 */
#include <gtest/gtest.h>

#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Sandbox.h"

namespace {
// Overwrites the file behind identifierForVendor() with a new UUID; the ASSERT_NE in the test
// below confirms that the change took effect.
void changeVendorIdentifier() {
    yv::Files::writeAtomically(yv::Sandbox::library() + "/vendor-identifier", makeUUIDString(), 0600);
}
}  // namespace

TEST(DeviceIdentifier, FirstLaunchStoresTheVendorIdentifierAndEveryReaderGetsIt) {
    auto stats = YVStatisticsManager::defaultManager();
    EXPECT_FALSE(stats->getUUIDfromKeyChain().has_value());  // nothing before the launch work
    auto id = stats->ensureDeviceIdentifier();
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(*id, identifierForVendor());
    EXPECT_EQ(id->size(), 36u);
    EXPECT_EQ(stats->getUUIDfromKeyChain(), id);
    EXPECT_EQ(yv::Keychain::password("com.yovena.yv", "user"), id);
}

TEST(DeviceIdentifier, AStoredItemWinsOverAChangedVendorIdentifier) {
    auto stats = YVStatisticsManager::defaultManager();
    auto first = stats->ensureDeviceIdentifier();
    changeVendorIdentifier();
    ASSERT_NE(identifierForVendor(), *first);
    EXPECT_EQ(stats->ensureDeviceIdentifier(), first);
    EXPECT_EQ(stats->getUUIDfromKeyChain(), first);
}

TEST(DeviceIdentifier, AnEmptyItemCountsAsMissing) {
    auto stats = YVStatisticsManager::defaultManager();
    // An empty password is a stored item all the same, so testing for presence alone would keep
    // it.
    stats->saveUUIDtoKeyChain("");
    EXPECT_EQ(stats->ensureDeviceIdentifier(), identifierForVendor());
    stats->deleteUUID();
    EXPECT_FALSE(stats->getUUIDfromKeyChain().has_value());
}
