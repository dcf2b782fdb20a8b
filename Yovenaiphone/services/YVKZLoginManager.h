#pragma once
// The application's glue to the maker's account library: starts the web sign-in with the
// application's client credentials (configuration), keeps the account id of this process's
// last sign-in, announces a sign-in with "kazelLoginServiceDidSuccessNotification" (no object,
// no user information, posted synchronously) and shows a failed one as an immediate toast.
// Main thread only.
#include <memory>
#include <optional>
#include <string>

class KZAUserInfo;

inline constexpr const char* kKazelLoginServiceDidSuccessNotification = "kazelLoginServiceDidSuccessNotification";

class YVKZLoginManager {
public:
    static void kzLogin();
    // The signed logout; a success forgets the kept account id, a failure changes nothing.
    static void logout();
    // The account id of this process's last sign-in (the record's kzid), or nothing.
    static std::optional<std::string> getKazelID();
    static std::optional<std::string> getKzid();  // the one in the keychain
    static std::shared_ptr<KZAUserInfo> getUserInfo();
    static std::string getLoginType();
    static std::string getVersion();

    static void resetForTesting();
};
