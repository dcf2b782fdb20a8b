#include "platform/foundation/Keychain.h"

#include <openssl/rand.h>

#include <cctype>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/foundation/DamagedFiles.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"

using nlohmann::json;

namespace {
std::mutex& mu() {
    static std::mutex m;
    return m;
}
// The items of the file. A damaged file is set aside and reported, and the keychain starts
// empty, so that the next write makes a new file instead of overwriting what may be recovered;
// an item that is not text is skipped.
json load() {
    const std::string path = yv::Keychain::filePath();
    auto text = yv::Files::read(path);
    if (!text) return json::object();
    json j = json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        yv::DamagedFiles::setAside(path, "Keychain", j.is_discarded() ? "not JSON" : "not a dictionary");
        return json::object();
    }
    json items = json::object();
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.value().is_string()) items[it.key()] = it.value();
    return items;
}

bool isUUIDText(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}
std::string itemKey(const std::string& service, const std::string& account) {
    return json::array({service, account}).dump(-1, ' ', false, json::error_handler_t::replace);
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
    return yv::Files::writeAtomically(yv::Keychain::filePath(), text, 0600);
}
}  // namespace

namespace yv::Keychain {
std::string filePath() { return yv::Sandbox::library() + "/keychain.json"; }

bool setPassword(const std::string& service, const std::string& account, const std::string& password) {
    std::lock_guard lk(mu());
    json items = load();
    items[itemKey(service, account)] = password;
    return save(items);
}

std::optional<std::string> password(const std::string& service, const std::string& account) {
    std::lock_guard lk(mu());
    json items = load();
    auto it = items.find(itemKey(service, account));
    if (it == items.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool remove(const std::string& service, const std::string& account) {
    std::lock_guard lk(mu());
    json items = load();
    if (!items.erase(itemKey(service, account))) return false;
    return save(items);
}
}  // namespace yv::Keychain

std::string makeUUIDString() {
    unsigned char b[16];
    RAND_bytes(b, sizeof b);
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
    if (auto text = yv::Files::read(path)) {
        std::string id = *text;
        while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
        if (isUUIDText(id)) return id;
        // A new identifier is a new device to the service: say so, and keep the old file.
        yv::DamagedFiles::setAside(path, "identifierForVendor", "not a UUID");
    }
    std::string id = makeUUIDString();
    yv::Files::writeAtomically(path, id, 0600);
    return id;
}
