#pragma once
// The "User-Agent" of the application's API requests:
//
//   YovenaApp/<version> (<model>; <system name> <system version>; <locale>; <device id>; cs:<checksum>)
//
// The version is the bundle's short version (its build number when there is none); the device
// id is the identifier kept in the keychain; the checksum is the FNV hex value of the version,
// model, system name, system version, locale, device id and the configured 32-character salt,
// joined by single spaces. The agent is built anew at each call and never stored.
#include <optional>
#include <string>

class YVUserAgentManager {
public:
    static constexpr const char* kApplicationName = "YovenaApp";

    // Safe on any thread; concurrent builds are serialised. Nothing when the application name
    // cannot be written in ASCII.
    static std::optional<std::string> customUserAgentString();
    // The user agent of the platform's web view: makes a new web view, keeps it in the
    // process-wide slot (replacing the one made before) and returns its answer to
    // "navigator.userAgent". Nothing is cached. Main thread only.
    static std::string userAgentString();
};
