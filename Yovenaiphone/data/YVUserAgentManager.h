#pragma once
// The "User-Agent" of the application's API requests:
//
//   YovenaApp/<version> (<model>; <system name> <system version>; <locale>; <device id>; cs:<checksum>)
//
// The version is the bundle's short version (its build number when there is none); the device
// id is the identifier kept in the keychain; the checksum is the FNV hex value of the version,
// model, system name, system version, locale, device id and the configured 32-character salt,
// joined by single spaces. The agent is built at each call from what holds at that moment; the
// same inputs give the text built last time without building it again.
//
// The device identifier is read from the keychain once and kept (every API request and picture
// load carries it, and the keychain may be the desktop's keyring, a round trip per read). It is
// read again after a write through YVStatisticsManager (forgetDeviceIdentifier), in another
// sandbox, and at the latest kDeviceIdentifierRecheck seconds of the run loop's clock after it
// was read, so a change by anyone else is seen too.
#include <optional>
#include <string>

class YVUserAgentManager {
public:
    static constexpr const char* kApplicationName = "YovenaApp";

    static constexpr double kDeviceIdentifierRecheck = 1.0;

    // Safe on any thread; concurrent builds are serialised. Nothing when the application name
    // cannot be written in ASCII.
    static std::optional<std::string> customUserAgentString();
    // The device identifier of the keychain as the agents carry it (see above); any thread.
    static std::optional<std::string> deviceIdentifier();
    // The keychain's identifier was written or removed: the next agent reads it again.
    static void forgetDeviceIdentifier();
    // The user agent of the platform's web view: makes a new web view, keeps it in the
    // process-wide slot (replacing the one made before) and returns its answer to
    // "navigator.userAgent". Nothing is cached. Main thread only.
    static std::string userAgentString();
};
