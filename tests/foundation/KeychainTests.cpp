/*
 * Checks that stored passwords are kept apart by service and account and can be replaced and
 * removed, and that generated identifiers have the expected form.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/foundation/Keychain.h"

TEST(Keychain, ItemsPersistPerServiceAndAccountInAPrivateFile) {
    // Needs a store without this item at the start.
    EXPECT_FALSE(yv::Keychain::password("svc", "acct").has_value());
    ASSERT_TRUE(yv::Keychain::setPassword("svc", "acct", "secret"));
    ASSERT_TRUE(yv::Keychain::setPassword("svc", "other", "two"));
    ASSERT_TRUE(yv::Keychain::setPassword("svc", "acct", "updated"));
    EXPECT_EQ(yv::Keychain::password("svc", "acct"), "updated");
    EXPECT_EQ(yv::Keychain::password("svc", "other"), "two");
    EXPECT_FALSE(yv::Keychain::password("other", "acct").has_value());
    struct stat st {};
    ASSERT_EQ(::stat(yv::Keychain::filePath().c_str(), &st), 0);
    // The mask drops the file type bits, leaving read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(yv::Keychain::remove("svc", "acct"));
    EXPECT_FALSE(yv::Keychain::remove("svc", "acct"));
    EXPECT_FALSE(yv::Keychain::password("svc", "acct").has_value());
}

TEST(Keychain, VendorIdentifierIsAStableUUID) {
    std::string id = identifierForVendor();
    // 32 hex digits and 4 hyphens, the first hyphen at index 8.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id[8], '-');
    EXPECT_EQ(identifierForVendor(), id);
    EXPECT_NE(makeUUIDString(), makeUUIDString());
}
