#pragma once
// The account library's keychain items: generic passwords whose service and account are both
// the item's key, each holding one archived value (a text, a number, or nothing). A record is
// kept as one item per field under "<key>_<field>".
//
// A save replaces the item in place: when it fails, the item stored before is still there.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

class KZAUserInfo;

class KZAPKeyChain {
public:
    // Archives the value (null archives "nothing") and stores it under the key; false when the
    // keychain could not be written, in which case the earlier item is kept.
    static bool save(const std::string& key, const nlohmann::json& data);
    // The stored value; nothing when no item exists, the item holds nothing, or its data does
    // not unarchive (logged as "Unarchive of <key> failed: ...").
    static std::optional<nlohmann::json> load(const std::string& key);
    // The stored value when it is a text or a number, rendered as text.
    static std::optional<std::string> loadText(const std::string& key);
    static void remove(const std::string& key);  // the design's delete:

    // Seven items: _userId, _uniqName, _sex, _largeAvatar, _midAvatar, _tinyAvatar, _token.
    static bool saveUserInfo(const std::string& key, const KZAUserInfo& userInfo);
    // Always a record; fields without an item are absent (openId, expirationDate and kzid are
    // never stored).
    static std::shared_ptr<KZAUserInfo> loadUserInfo(const std::string& key);
    // The seven items and "<key>_expirationDate"; the item under the bare key stays.
    static void deleteUserInfo(const std::string& key);
};
