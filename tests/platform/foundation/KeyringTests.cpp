// The keychain in the desktop's keyring. These cases run on a private session bus that
// tests/support/with-secret-service starts for them, with a Secret Service of its own
// (gnome-keyring-daemon and a throwaway login keyring), or with no Secret Service on it
// (--bus-only); they never reach the keyring of whoever runs the suite.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/Files.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SecretServiceKeychain.h"
#include "tests/support/DamagedFileReports.h"
#include "tests/support/TestEnvironment.h"

namespace {
using yv::Keychain::Backend;

bool onPrivateBus(const char* kind) {
    const char* bus = std::getenv("YV_TEST_PRIVATE_BUS");
    return bus && std::string(bus) == kind;
}

SecretSchema schemaNamed(const char* name) {
    SecretSchema schema{};
    schema.name = name;
    schema.flags = SECRET_SCHEMA_NONE;
    schema.attributes[0] = {"home", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema.attributes[1] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema.attributes[2] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
}

// What the keyring itself holds for an item of `home`, read past the keychain.
std::optional<std::string> inKeyring(const char* schemaName, const std::string& home, const std::string& service,
                                     const std::string& account) {
    const SecretSchema schema = schemaNamed(schemaName);
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(&schema, nullptr, &error, "home", home.c_str(), "service",
                                                            service.c_str(), "account", account.c_str(), nullptr);
    if (error) g_error_free(error);
    if (!value) return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::string out(bytes, length);
    secret_value_unref(value);
    return out;
}

// Stores an item of our schema past the keychain, as another program could.
bool putInKeyring(const std::string& home, const std::string& service, const std::string& account,
                  const std::string& bytes, const char* contentType) {
    const SecretSchema schema = schemaNamed(yv::SecretServiceKeychain::kSchemaName);
    SecretValue* value = secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), contentType);
    GError* error = nullptr;
    const bool stored = secret_password_store_binary_sync(&schema, SECRET_COLLECTION_DEFAULT, "planted", value, nullptr,
                                                          &error, "home", home.c_str(), "service", service.c_str(),
                                                          "account", account.c_str(), nullptr);
    if (error) g_error_free(error);
    secret_value_unref(value);
    return stored;
}

// Every file under the sandbox that holds `text`.
std::vector<std::string> filesHolding(const std::string& text) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(testenv::sandbox()))
        if (entry.is_regular_file() && yv::Files::read(entry.path())->find(text) != std::string::npos)
            found.push_back(entry.path());
    return found;
}

class Keyring : public ::testing::Test {
protected:
    void SetUp() override {
        if (!onPrivateBus("secret-service"))
            GTEST_SKIP() << "runs only on the private Secret Service of tests/support/with-secret-service";
        yv::Keychain::choose(std::nullopt);  // choose as a process start does
    }
};

class KeyringLocked : public Keyring {};

class KeychainOnABusWithoutSecretService : public ::testing::Test {
protected:
    void SetUp() override {
        if (!onPrivateBus("bus-only"))
            GTEST_SKIP() << "runs only on the private bus of tests/support/with-secret-service --bus-only";
        yv::Keychain::choose(std::nullopt);
    }
};
}  // namespace

TEST_F(Keyring, ARunningSecretServiceIsChosenAndHoldsTheItemsOfThisSandboxOnly) {
    testing::internal::CaptureStderr();
    const auto choice = yv::Keychain::start();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(choice.backend, Backend::SecretService);
    EXPECT_NE(log.find("Keychain: items in the desktop's keyring (Secret Service)"), std::string::npos) << log;

    const std::string home = yv::Sandbox::home();
    ASSERT_TRUE(yv::Keychain::setPassword("svc", "acct", "secret-1"));
    ASSERT_TRUE(yv::Keychain::setPassword("svc", "other", "two"));
    ASSERT_TRUE(yv::Keychain::setPassword("svc", "acct", "secret-2"));
    EXPECT_EQ(yv::Keychain::password("svc", "acct"), "secret-2");
    EXPECT_EQ(yv::Keychain::password("svc", "other"), "two");
    EXPECT_FALSE(yv::Keychain::password("other", "acct").has_value());
    // Byte for byte, in the keyring itself, and nowhere in the sandbox.
    EXPECT_EQ(inKeyring(yv::SecretServiceKeychain::kSchemaName, home, "svc", "acct"), "secret-2");
    const std::string withNul = std::string("a\0b ", 4) + "中文";
    ASSERT_TRUE(yv::Keychain::setPassword("svc", "text", withNul));
    EXPECT_EQ(yv::Keychain::password("svc", "text"), withNul);
    EXPECT_FALSE(yv::Keychain::setPassword("svc", "bin", std::string("\xff\xfe", 2)));
    EXPECT_FALSE(std::filesystem::exists(yv::Keychain::filePath()));
    EXPECT_TRUE(filesHolding("secret-").empty());

    // Look-ups are answered from memory until the keyring says that something changed: a change
    // made past the keychain (another program, the desktop's keyring manager) is seen at once.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(yv::Keychain::password("svc", "other"), "two");
    ASSERT_TRUE(putInKeyring(home, "svc", "other", "changed elsewhere", "text/plain"));
    EXPECT_EQ(yv::Keychain::password("svc", "other"), "changed elsewhere");
    const SecretSchema schema = schemaNamed(yv::SecretServiceKeychain::kSchemaName);
    ASSERT_TRUE(secret_password_clear_sync(&schema, nullptr, nullptr, "home", home.c_str(), "service", "svc", "account",
                                           "other", nullptr));
    EXPECT_FALSE(yv::Keychain::password("svc", "other").has_value());

    // Another sandbox (another installation) has items of its own under the same names.
    ASSERT_TRUE(putInKeyring("/elsewhere", "svc", "mine", "theirs", "text/plain"));
    EXPECT_FALSE(yv::Keychain::password("svc", "mine").has_value());
    ASSERT_TRUE(yv::Keychain::setPassword("svc", "mine", "ours"));
    EXPECT_EQ(inKeyring(yv::SecretServiceKeychain::kSchemaName, "/elsewhere", "svc", "mine"), "theirs");

    EXPECT_TRUE(yv::Keychain::remove("svc", "acct"));
    EXPECT_FALSE(yv::Keychain::remove("svc", "acct"));
    EXPECT_FALSE(yv::Keychain::password("svc", "acct").has_value());
    EXPECT_FALSE(inKeyring(yv::SecretServiceKeychain::kSchemaName, home, "svc", "acct").has_value());
}

// The first start with a keyring moves the file's items there and removes the file; later
// starts find nothing to move, and no secret is written to a file again.
TEST_F(Keyring, TheFilesItemsMoveOnceAndNoSecretStaysInTheClear) {
    yv::Keychain::choose(Backend::File);  // an earlier run without a keyring
    ASSERT_TRUE(yv::Keychain::setPassword("com.yovena.yv", "user", "device-id-secret"));
    ASSERT_TRUE(yv::Keychain::setPassword("login", "ticket", "ticket-secret"));
    ASSERT_TRUE(std::filesystem::exists(yv::Keychain::filePath()));

    yv::Keychain::choose(std::nullopt);
    const auto first = yv::Keychain::start();
    EXPECT_EQ(first.backend, Backend::SecretService);
    EXPECT_NE(first.description.find("2 moved there from " + yv::Keychain::filePath()), std::string::npos)
        << first.description;
    EXPECT_EQ(yv::Keychain::password("com.yovena.yv", "user"), "device-id-secret");
    EXPECT_EQ(yv::Keychain::password("login", "ticket"), "ticket-secret");
    EXPECT_FALSE(std::filesystem::exists(yv::Keychain::filePath()));
    ASSERT_TRUE(yv::Keychain::setPassword("login", "skey", "skey-secret"));
    EXPECT_TRUE(filesHolding("-secret").empty());

    yv::Keychain::choose(std::nullopt);
    const auto second = yv::Keychain::start();
    EXPECT_EQ(second.backend, Backend::SecretService);
    EXPECT_EQ(second.description.find("moved"), std::string::npos) << second.description;
    EXPECT_EQ(yv::Keychain::password("login", "skey"), "skey-secret");

    // A run without the keyring in between wrote the file again: its items are the newer ones.
    yv::Keychain::choose(Backend::File);
    ASSERT_TRUE(yv::Keychain::setPassword("login", "ticket", "newer-ticket"));
    yv::Keychain::choose(std::nullopt);
    EXPECT_EQ(yv::Keychain::start().backend, Backend::SecretService);
    EXPECT_EQ(yv::Keychain::password("login", "ticket"), "newer-ticket");
    EXPECT_EQ(yv::Keychain::password("com.yovena.yv", "user"), "device-id-secret");
    EXPECT_FALSE(std::filesystem::exists(yv::Keychain::filePath()));
}

TEST_F(Keyring, AFileEntryThatIsNotATextItemIsReportedAndKeptAsideWhileTheRestMoves) {
    const std::string text = R"({"[\"svc\",\"acct\"]": "good", "[\"svc\",\"n\"]": 42})";
    ASSERT_TRUE(yv::Files::writeAtomically(yv::Keychain::filePath(), text));
    testenv::DamagedFileReports capture;
    EXPECT_EQ(yv::Keychain::start().backend, Backend::SecretService);
    EXPECT_EQ(yv::Keychain::password("svc", "acct"), "good");
    EXPECT_FALSE(yv::Keychain::password("svc", "n").has_value());
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].store, "Keychain");
    EXPECT_EQ(capture.reports[0].setAsidePath, yv::Keychain::filePath() + ".damaged");
    EXPECT_EQ(yv::Files::read(yv::Keychain::filePath() + ".damaged"), text);
    EXPECT_FALSE(std::filesystem::exists(yv::Keychain::filePath()));
}

// An item of ours that holds no text (another program wrote it) is reported and moved to the
// schema of damaged items, still in the keyring; it counts as missing and can be stored anew.
TEST_F(Keyring, AnItemThatIsNotTextIsReportedAndSetAside) {
    const std::string home = yv::Sandbox::home();
    ASSERT_TRUE(putInKeyring(home, "svc", "acct", std::string("\xff\xfe\x00\x01", 4), "application/octet-stream"));
    ASSERT_TRUE(putInKeyring(home, "svc", "latin", "caf\xe9", "text/plain"));
    testenv::DamagedFileReports capture;
    EXPECT_EQ(yv::Keychain::start().backend, Backend::SecretService);
    EXPECT_FALSE(yv::Keychain::password("svc", "acct").has_value());
    EXPECT_FALSE(yv::Keychain::password("svc", "latin").has_value());
    ASSERT_EQ(capture.reports.size(), 2u);
    for (const auto& r : capture.reports) {
        EXPECT_EQ(r.store, "Keychain");
        EXPECT_EQ(r.reason, "not text");
        EXPECT_NE(r.setAsidePath.find(yv::SecretServiceKeychain::kDamagedSchemaName), std::string::npos);
    }
    EXPECT_EQ(inKeyring(yv::SecretServiceKeychain::kDamagedSchemaName, home, "svc", "acct"),
              std::string("\xff\xfe\x00\x01", 4));
    EXPECT_EQ(inKeyring(yv::SecretServiceKeychain::kDamagedSchemaName, home, "svc", "latin"), "caf\xe9");
    EXPECT_FALSE(yv::Keychain::password("svc", "acct").has_value());
    EXPECT_EQ(capture.reports.size(), 2u);  // set aside: reported once
    ASSERT_TRUE(yv::Keychain::setPassword("svc", "acct", "new"));
    EXPECT_EQ(yv::Keychain::password("svc", "acct"), "new");
}

// A locked keyring needs its password from the user; without a display nobody can be asked.
TEST_F(KeyringLocked, ALockedKeyringWithoutADisplayLeavesTheItemsInTheFile) {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
    ASSERT_NE(service, nullptr);
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, "default", SECRET_COLLECTION_NONE, nullptr, &error);
    ASSERT_NE(collection, nullptr);
    GList* objects = g_list_append(nullptr, collection);
    ASSERT_TRUE(secret_service_lock_sync(service, objects, nullptr, nullptr, &error));
    g_list_free(objects);
    g_object_unref(collection);
    g_object_unref(service);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");

    const auto choice = yv::Keychain::start();
    EXPECT_EQ(choice.backend, Backend::File);
    EXPECT_NE(choice.description.find("locked"), std::string::npos) << choice.description;
    ASSERT_TRUE(yv::Keychain::setPassword("svc", "acct", "kept"));
    EXPECT_EQ(yv::Files::read(yv::Keychain::filePath()).value_or("").find("kept") != std::string::npos, true);
}

TEST_F(KeychainOnABusWithoutSecretService, TheFileIsUsedAndTheLogSaysWhy) {
    testing::internal::CaptureStderr();
    const auto choice = yv::Keychain::start();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(choice.backend, Backend::File);
    EXPECT_EQ(choice.description,
              "items in " + yv::Keychain::filePath() + " (0600): no Secret Service on the session bus");
    EXPECT_NE(log.find("Keychain: " + choice.description), std::string::npos) << log;
    ASSERT_TRUE(yv::Keychain::setPassword("svc", "acct", "in the file"));
    EXPECT_EQ(yv::Keychain::password("svc", "acct"), "in the file");
    EXPECT_TRUE(std::filesystem::exists(yv::Keychain::filePath()));
}
