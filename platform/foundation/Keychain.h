#pragma once
// Keychain stand-in: generic password items (service, account) kept in a file readable only
// by the user (0600) in the sandbox's Library folder.
#include <optional>
#include <string>

namespace yv::Keychain {
bool setPassword(const std::string& service, const std::string& account, const std::string& password);
std::optional<std::string> password(const std::string& service, const std::string& account);
bool remove(const std::string& service, const std::string& account);
std::string filePath();
}  // namespace yv::Keychain

// The vendor identifier: a UUID made once per installation (sandbox) and kept.
std::string identifierForVendor();
// A new random UUID text in upper case ("8-4-4-4-12").
std::string makeUUIDString();
