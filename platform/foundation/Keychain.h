#pragma once
// Keychain stand-in: generic password items (service, account) kept in a file readable only
// by the user (0600) in the sandbox's Library folder. A damaged file is set aside and reported
// (yv::DamagedFiles) and the keychain starts empty; an item that is not text is skipped.
// Thread-safe. The items read are kept in memory while the file stays the same version (same
// inode, size and times, and not written within the last tick of the file clock), so readers
// see every change, whoever writes the file, without reading it for every look-up.
#include <optional>
#include <string>

namespace yv::Keychain {
bool setPassword(const std::string& service, const std::string& account, const std::string& password);
std::optional<std::string> password(const std::string& service, const std::string& account);
bool remove(const std::string& service, const std::string& account);
std::string filePath();
}  // namespace yv::Keychain

// The vendor identifier: a UUID made once per installation (sandbox) and kept in
// Library/vendor-identifier. A file that holds no UUID is set aside and reported before a new
// identifier replaces it.
std::string identifierForVendor();
// A new random UUID text in upper case ("8-4-4-4-12").
std::string makeUUIDString();
