#include "platform/foundation/Keychain.h"

#include <openssl/rand.h>

#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"

using nlohmann::json;

namespace {
std::mutex& mu() {
    static std::mutex m;
    return m;
}
json load() {
    auto text = yv::Files::read(yv::Keychain::filePath());
    if (!text) return json::object();
    json j = json::parse(*text, nullptr, false);
    return (j.is_discarded() || !j.is_object()) ? json::object() : j;
}
std::string itemKey(const std::string& service, const std::string& account) {
    return json::array({service, account}).dump();
}
}  // namespace

namespace yv::Keychain {
std::string filePath() { return yv::Sandbox::library() + "/keychain.json"; }

bool setPassword(const std::string& service, const std::string& account, const std::string& password) {
    std::lock_guard lk(mu());
    json items = load();
    items[itemKey(service, account)] = password;
    return yv::Files::writeAtomically(filePath(), items.dump(), 0600);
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
    return yv::Files::writeAtomically(filePath(), items.dump(), 0600);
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
    if (auto id = yv::Files::read(path); id && id->size() == 36) return *id;
    std::string id = makeUUIDString();
    yv::Files::writeAtomically(path, id, 0600);
    return id;
}
