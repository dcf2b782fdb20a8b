#pragma once
// The keychain's items in the desktop's keyring, through the Secret Service of the session bus
// (libsecret). Used by yv::Keychain only, which serializes every call. Items belong to one
// sandbox: besides the service and account they carry the sandbox's home folder, so two
// installations (or a test's sandbox) never see each other's items.
#include <optional>
#include <string>

namespace yv::SecretServiceKeychain {

// Nothing when the keyring can be used now; otherwise why not. The keyring is used only when a
// Secret Service already runs on the session bus (it is never started, and no bus is ever
// launched) and its default collection exists: a collection would have to be made through a
// password prompt. A locked default collection counts only when a display can show the prompt
// that unlocks it.
std::optional<std::string> unavailableBecause();

struct Lookup {
    enum class Outcome { Found, Missing, Failed } outcome = Outcome::Missing;
    std::string password;
};
// The item's password, from memory while the service has signalled no change since it was
// read. An item that holds no UTF-8 text is set aside (moved to the schema of
// damaged items, where lookups no longer find it and the keyring still shows it), reported
// through yv::DamagedFiles, and counts as missing.
Lookup lookup(const std::string& home, const std::string& service, const std::string& account);
// Replaces the item's password. False when the keyring refused or a text is not UTF-8.
bool store(const std::string& home, const std::string& service, const std::string& account,
           const std::string& password);
// Deletes the item. True when there was one.
bool clear(const std::string& home, const std::string& service, const std::string& account);

// The schema names, for tests that look into the keyring themselves.
inline constexpr const char* kSchemaName = "com.yovena.Keychain";
inline constexpr const char* kDamagedSchemaName = "com.yovena.Keychain.Damaged";

}  // namespace yv::SecretServiceKeychain
