#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/foundation/Keychain.h"
#include "tests/support/TestEnvironment.h"

TEST(Keychain, ItemsPersistPerServiceAndAccountInAPrivateFile) {
    EXPECT_FALSE(yv::Keychain::password("svc", "acct").has_value());
    ASSERT_TRUE(yv::Keychain::setPassword("svc", "acct", "secret"));
    ASSERT_TRUE(yv::Keychain::setPassword("svc", "other", "two"));
    ASSERT_TRUE(yv::Keychain::setPassword("svc", "acct", "updated"));
    EXPECT_EQ(yv::Keychain::password("svc", "acct"), "updated");
    EXPECT_EQ(yv::Keychain::password("svc", "other"), "two");
    EXPECT_FALSE(yv::Keychain::password("other", "acct").has_value());
    struct stat st {};
    ASSERT_EQ(::stat(yv::Keychain::filePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(yv::Keychain::remove("svc", "acct"));
    EXPECT_FALSE(yv::Keychain::remove("svc", "acct"));
    EXPECT_FALSE(yv::Keychain::password("svc", "acct").has_value());
}

TEST(Keychain, VendorIdentifierIsAStableUUID) {
    std::string id = identifierForVendor();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id[8], '-');
    EXPECT_EQ(identifierForVendor(), id);
    EXPECT_NE(makeUUIDString(), makeUUIDString());
}

// Look-ups are answered from memory while the file stays the same; a change made behind the
// keychain's back is seen at once, even one in place, of the same size, right after a read.
TEST(Keychain, ChangesOfTheFileBehindItsBackAreSeen) {
    ASSERT_TRUE(yv::Keychain::setPassword("svc", "acct", "first"));
    EXPECT_EQ(yv::Keychain::password("svc", "acct"), "first");
    const std::string path = yv::Keychain::filePath();
    auto rewrite = [&](const std::string& text) {
        FILE* f = std::fopen(path.c_str(), "r+");  // in place: the same inode
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    };
    rewrite(R"({"[\"svc\",\"acct\"]":"other"})");
    EXPECT_EQ(yv::Keychain::password("svc", "acct"), "other");
    rewrite(R"({"[\"svc\",\"acct\"]":"third"})");
    EXPECT_EQ(yv::Keychain::password("svc", "acct"), "third");
    std::remove(path.c_str());
    EXPECT_FALSE(yv::Keychain::password("svc", "acct").has_value());
    ASSERT_TRUE(yv::Keychain::setPassword("svc", "acct", "again"));
    EXPECT_EQ(yv::Keychain::password("svc", "acct"), "again");
}

// Headless, as in CI: without a session bus the items stay in the file, and the log says so and
// why. (The desktop's keyring is tested on a private bus: KeyringTests.cpp.)
TEST(Keychain, WithoutASessionBusTheFileIsUsedAndTheLogSaysWhy) {
    struct SavedVariable {
        const char* name;
        std::optional<std::string> value;
        explicit SavedVariable(const char* n) : name(n) {
            if (const char* v = std::getenv(n)) value = v;
        }
        ~SavedVariable() { value ? setenv(name, value->c_str(), 1) : unsetenv(name); }
    } bus("DBUS_SESSION_BUS_ADDRESS"), runtime("XDG_RUNTIME_DIR");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", testenv::sandbox().c_str(), 1);  // no "bus" socket there

    yv::Keychain::choose(std::nullopt);
    testing::internal::CaptureStderr();
    const auto choice = yv::Keychain::start();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(choice.backend, yv::Keychain::Backend::File);
    EXPECT_EQ(choice.description, "items in " + yv::Keychain::filePath() + " (0600): no session bus");
    EXPECT_EQ(log, "Keychain: " + choice.description + "\n");
    ASSERT_TRUE(yv::Keychain::setPassword("svc", "acct", "secret"));
    EXPECT_EQ(yv::Keychain::password("svc", "acct"), "secret");
    EXPECT_TRUE(std::filesystem::exists(yv::Keychain::filePath()));
    // The choice holds for the process; start() says it again.
    testing::internal::CaptureStderr();
    EXPECT_EQ(yv::Keychain::start().backend, yv::Keychain::Backend::File);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), log);
}
