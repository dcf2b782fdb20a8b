#pragma once
// Keychain stand-in: generic password items (service, account) of this sandbox. They live in
// the desktop's keyring when a Secret Service runs on the session bus (see
// SecretServiceKeychain.h for when it counts), otherwise in a file readable only by the user
// (0600) in the sandbox's Library folder. The choice is made once per process, at start() or the
// first use, and written to standard error; on the first choice of the keyring the file's items
// move there and the file is removed. Passwords are UTF-8 text; a password that is not is
// refused.
//
// The file: a damaged file is set aside and reported (yv::DamagedFiles) and the keychain starts
// empty; an entry that is not a text item is reported, the file as it was kept aside beside it,
// and the items are written back without it. The items read are kept in memory while the file
// stays the same version (same inode, size and times, and not written within the last tick of
// the file clock), so readers see every change, whoever writes the file, without reading it for
// every look-up. Thread-safe.
#include <optional>
#include <string>

namespace yv::Keychain {
bool setPassword(const std::string& service, const std::string& account, const std::string& password);
std::optional<std::string> password(const std::string& service, const std::string& account);
bool remove(const std::string& service, const std::string& account);
std::string filePath();

enum class Backend { File, SecretService };
struct Choice {
    Backend backend;
    std::string description;  // what the log says: where the items are, and why not in the keyring
};
// Chooses where the items live (once; later calls return the same choice) and says which on
// standard error, the log of the platform layer. The application calls it at start.
Choice start();
// Replaces the choice. With a backend, that one is used from now on without looking at the
// session bus (and without moving the file's items): the tour's throwaway sandbox and every test use the file, so that
// they never write into the desktop's keyring. With nothing, the next start() or use chooses again as a process start
// does.
void choose(std::optional<Backend> backend);
}  // namespace yv::Keychain

// The vendor identifier: a UUID made once per installation (sandbox) and kept in
// Library/vendor-identifier. A file that holds no UUID is set aside and reported before a new
// identifier replaces it.
std::string identifierForVendor();
// A new random UUID text in upper case ("8-4-4-4-12").
std::string makeUUIDString();
