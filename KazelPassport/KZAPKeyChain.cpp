#include "KazelPassport/KZAPKeyChain.h"

#include <nlohmann/json.hpp>

#include "KazelPassport/KZALog.h"
#include "KazelPassport/KZAUserInfo.h"
#include "platform/foundation/Keychain.h"

namespace {
// The record's stored fields, in the order they are saved.
struct Field {
    const char* suffix;
    std::optional<std::string> KZAUserInfo::*member;
};
constexpr Field kFields[] = {
    {"_userId", &KZAUserInfo::userId},
    {"_uniqName", &KZAUserInfo::uniqName},
    {"_sex", &KZAUserInfo::sex},
    {"_largeAvatar", &KZAUserInfo::largeAvatar},
    {"_midAvatar", &KZAUserInfo::midAvatar},
    {"_tinyAvatar", &KZAUserInfo::tinyAvatar},
    {"_token", &KZAUserInfo::token},
};
}  // namespace

bool KZAPKeyChain::save(const std::string& key, const nlohmann::json& data) {
    // The archive is one JSON document holding the value, so "nothing" and an empty text differ.
    // Writing over the item (the keychain file is replaced atomically) instead of deleting it
    // first means a failed write leaves the earlier item in place. A value with text that is not
    // UTF-8 (a name from a login page's address) has no JSON text: it is not stored, as a failed
    // write, rather than stored changed.
    std::string archive;
    try {
        archive = nlohmann::json::array({data}).dump();
    } catch (const nlohmann::json::type_error&) {
        yv::KZALog::write("Archive of " + key + " failed: its text is not UTF-8");
        return false;
    }
    return yv::Keychain::setPassword(key, key, archive);
}

std::optional<nlohmann::json> KZAPKeyChain::load(const std::string& key) {
    auto stored = yv::Keychain::password(key, key);
    if (!stored) return std::nullopt;
    auto archive = nlohmann::json::parse(*stored, nullptr, false);
    if (archive.is_discarded() || !archive.is_array() || archive.size() != 1) {
        yv::KZALog::write("Unarchive of " + key + " failed: not an archive of one value");
        return std::nullopt;
    }
    if (archive[0].is_null()) return std::nullopt;
    return archive[0];
}

std::optional<std::string> KZAPKeyChain::loadText(const std::string& key) {
    auto value = load(key);
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number()) return value->dump();
    return std::nullopt;
}

void KZAPKeyChain::remove(const std::string& key) { yv::Keychain::remove(key, key); }

bool KZAPKeyChain::saveUserInfo(const std::string& key, const KZAUserInfo& userInfo) {
    bool all = true;
    for (const Field& f : kFields) {
        const auto& value = userInfo.*f.member;
        all = save(key + f.suffix, value ? nlohmann::json(*value) : nlohmann::json()) && all;
    }
    return all;
}

std::shared_ptr<KZAUserInfo> KZAPKeyChain::loadUserInfo(const std::string& key) {
    auto info = std::make_shared<KZAUserInfo>();
    for (const Field& f : kFields) (*info).*f.member = loadText(key + f.suffix);
    return info;
}

void KZAPKeyChain::deleteUserInfo(const std::string& key) {
    for (const char* suffix :
         {"_userId", "_token", "_expirationDate", "_uniqName", "_sex", "_largeAvatar", "_midAvatar", "_tinyAvatar"})
        remove(key + suffix);
}
