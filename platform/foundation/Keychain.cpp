#include "platform/foundation/Keychain.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/foundation/DamagedFiles.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SecretServiceKeychain.h"
#include "platform/foundation/SecureRandom.h"

using nlohmann::json;

namespace {
std::mutex& keychainMutex() {
    static std::mutex m;
    return m;
}
// An item's key in the file: the JSON text of [service, account].
std::string itemKey(const std::string& service, const std::string& account) {
    return json::array({service, account}).dump(-1, ' ', false, json::error_handler_t::replace);
}
// The service and account of a key of the file, when it is one.
std::optional<std::pair<std::string, std::string>> serviceAndAccountOf(const std::string& key) {
    json j = json::parse(key, nullptr, false);
    if (!j.is_array() || j.size() != 2 || !j[0].is_string() || !j[1].is_string()) return std::nullopt;
    return std::make_pair(j[0].get<std::string>(), j[1].get<std::string>());
}

struct KeychainFileItems {
    json items = json::object();
    bool rewrite = false;  // entries that are not items were found and kept aside
};
// The items of the file. A damaged file is set aside and reported, and the keychain starts
// empty, so that the next write makes a new file instead of overwriting what may be recovered.
// Entries that are not items (a password that is not text, a key that names no service and
// account) are reported and the file as it is kept aside beside itself; the caller writes the
// items back, so the report comes once.
KeychainFileItems readKeychainFile(const std::string& path) {
    KeychainFileItems read;
    auto text = yv::Files::read(path);
    if (!text) return read;
    json j = json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        yv::DamagedFiles::setAside(path, "Keychain", j.is_discarded() ? "not JSON" : "not a dictionary");
        return read;
    }
    size_t notItems = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.value().is_string() && serviceAndAccountOf(it.key()))
            read.items[it.key()] = it.value();
        else
            ++notItems;
    }
    if (notItems > 0) {
        yv::DamagedFiles::keepAside(
            path, "Keychain",
            std::to_string(notItems) + (notItems == 1 ? " entry that is" : " entries that are") + " not a text item");
        read.rewrite = true;
    }
    return read;
}

// What identifies one version of the file: a write through Files::writeAtomically makes a new
// inode, and a write in place changes the size or the times.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};

    static FileStamp of(const std::string& path) {
        FileStamp f;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return f;
        f.exists = true;
        f.device = st.st_dev;
        f.inode = st.st_ino;
        f.size = st.st_size;
        f.modified = st.st_mtim;
        f.changed = st.st_ctim;
        return f;
    }
    bool operator==(const FileStamp& o) const {
        auto same = [](timespec a, timespec b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               same(modified, o.modified) && same(changed, o.changed);
    }
    // File times move in the kernel's coarse ticks, so a file written less than a tick ago can be
    // written again in place with the same size and times: such a version is never trusted.
    bool isRecent() const {
        if (!exists) return false;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        auto ns = [](timespec t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
        constexpr int64_t kMargin = 50'000'000;  // well above any timer tick
        return ns(now) - std::max(ns(modified), ns(changed)) < kMargin;
    }
};

// The items last read, kept while the file stays the same version: every API request's user
// agent reads the device identifier, and reading and parsing the file each time was most of
// what a request cost on the calling thread.
struct Cache {
    std::string path;
    FileStamp stamp;
    json items;
    bool trusted = false;
};
Cache& cache() {
    static Cache c;
    return c;
}

// Writes the items; false when the file cannot be written or a password is not UTF-8 text
// (the file is JSON text, and a password changed on the way would be worse than none).
bool save(const json& items) {
    std::string text;
    try {
        text = items.dump();
    } catch (const json::type_error&) {
        return false;
    }
    cache().trusted = false;  // read again, whether the write landed or not
    return yv::Files::writeAtomically(yv::Keychain::filePath(), text, 0600);
}

// The items of the file now. Called with keychainMutex() held.
const json& load() {
    Cache& c = cache();
    const std::string path = yv::Keychain::filePath();
    FileStamp stamp = FileStamp::of(path);
    if (c.trusted && c.path == path && c.stamp == stamp) return c.items;
    // Stamped before reading: a change while reading (or a damaged file set aside) leaves a
    // stamp that the next call sees differ, so it reads again.
    KeychainFileItems read = readKeychainFile(path);
    if (read.rewrite) save(read.items);
    c.items = std::move(read.items);
    c.path = path;
    c.stamp = read.rewrite ? FileStamp::of(path) : stamp;
    c.trusted = !read.rewrite && !stamp.isRecent();
    return c.items;
}

bool isUUIDText(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

// ---- where the items live ----------------------------------------------------------------------

struct KeychainBackendChoice {
    std::optional<yv::Keychain::Backend> backend;  // none: not chosen yet
    std::string description;
};
KeychainBackendChoice& keychainBackendChoice() {
    static KeychainBackendChoice c;
    return c;
}

// Moves the items of the file into the keyring, once: the file is removed when every item is
// there, so no secret stays in the clear. Items of the file replace those of the keyring: a file
// exists beside a keyring only when a run without the keyring wrote it afterwards (or a move was
// cut short, which stored the same values). False, with the file untouched, when the keyring
// refused an item. Called with keychainMutex() held.
bool moveKeychainFileItemsToKeyring(size_t& moved, std::string& why) {
    const std::string path = yv::Keychain::filePath();
    KeychainFileItems read = readKeychainFile(path);
    moved = 0;
    for (auto it = read.items.begin(); it != read.items.end(); ++it) {
        auto key = serviceAndAccountOf(it.key());
        if (!key) continue;
        if (!yv::SecretServiceKeychain::store(yv::Sandbox::home(), key->first, key->second,
                                              it.value().get<std::string>())) {
            why = "the keyring refused an item of " + path;
            return false;
        }
        ++moved;
    }
    cache() = Cache{};
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        why = path + " cannot be removed after its items were moved";
        return false;
    }
    return true;
}

// The backend in use, chosen at the first call. Called with keychainMutex() held.
yv::Keychain::Backend keychainBackend() {
    KeychainBackendChoice& c = keychainBackendChoice();
    if (c.backend) return *c.backend;
    const std::string path = yv::Keychain::filePath();
    std::string why;
    size_t moved = 0;
    if (auto unavailable = yv::SecretServiceKeychain::unavailableBecause()) {
        why = *unavailable;
    } else if (moveKeychainFileItemsToKeyring(moved, why)) {
        c.backend = yv::Keychain::Backend::SecretService;
        c.description = "items in the desktop's keyring (Secret Service)";
        if (moved > 0) c.description += "; " + std::to_string(moved) + " moved there from " + path;
    }
    if (!c.backend) {
        c.backend = yv::Keychain::Backend::File;
        c.description = "items in " + path + " (0600): " + why;
    }
    std::fprintf(stderr, "Keychain: %s\n", c.description.c_str());
    return *c.backend;
}
}  // namespace

namespace yv::Keychain {
std::string filePath() { return yv::Sandbox::library() + "/keychain.json"; }

Choice start() {
    std::lock_guard lk(keychainMutex());
    const bool madeBefore = keychainBackendChoice().backend.has_value();
    const Backend b = keychainBackend();  // says so when it makes the choice
    if (madeBefore) std::fprintf(stderr, "Keychain: %s\n", keychainBackendChoice().description.c_str());
    return {b, keychainBackendChoice().description};
}

void choose(std::optional<Backend> chosen) {
    std::lock_guard lk(keychainMutex());
    std::string description;
    if (chosen == Backend::File)
        description = "items in " + filePath() + " (0600): chosen for this run";
    else if (chosen)
        description = "items in the desktop's keyring (Secret Service): chosen for this run";
    keychainBackendChoice() = {chosen, description};
    cache() = Cache{};
}

bool setPassword(const std::string& service, const std::string& account, const std::string& password) {
    std::lock_guard lk(keychainMutex());
    if (keychainBackend() == Backend::SecretService)
        return yv::SecretServiceKeychain::store(yv::Sandbox::home(), service, account, password);
    json items = load();
    items[itemKey(service, account)] = password;
    return save(items);
}

std::optional<std::string> password(const std::string& service, const std::string& account) {
    std::lock_guard lk(keychainMutex());
    if (keychainBackend() == Backend::SecretService) {
        auto found = yv::SecretServiceKeychain::lookup(yv::Sandbox::home(), service, account);
        if (found.outcome != yv::SecretServiceKeychain::Lookup::Outcome::Found) return std::nullopt;
        return std::move(found.password);
    }
    const json& items = load();
    auto it = items.find(itemKey(service, account));
    if (it == items.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool remove(const std::string& service, const std::string& account) {
    std::lock_guard lk(keychainMutex());
    if (keychainBackend() == Backend::SecretService)
        return yv::SecretServiceKeychain::clear(yv::Sandbox::home(), service, account);
    json items = load();
    if (!items.erase(itemKey(service, account))) return false;
    return save(items);
}
}  // namespace yv::Keychain

std::string makeUUIDString() {
    unsigned char b[16];
    yv::SecureRandom::fill(b, sizeof b);
    b[6] = (b[6] & 0x0F) | 0x40;
    b[8] = (b[8] & 0x3F) | 0x80;
    char out[37];
    std::snprintf(out, sizeof out, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

std::string identifierForVendor() {
    static std::mutex m;
    std::lock_guard lk(m);
    std::string path = yv::Sandbox::library() + "/vendor-identifier";
    // A UUID is 36 characters; a file of more than a few lines holds none, and is not read.
    bool tooLarge = false;
    if (auto text = yv::Files::read(path, 4096, &tooLarge); text || tooLarge) {
        std::string id = text.value_or("");
        while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
        if (isUUIDText(id)) return id;
        // A new identifier is a new device to the service: say so, and keep the old file.
        yv::DamagedFiles::setAside(path, "identifierForVendor", "not a UUID");
    }
    std::string id = makeUUIDString();
    yv::Files::writeAtomically(path, id, 0600);
    return id;
}
