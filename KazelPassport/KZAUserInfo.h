#pragma once
// The account library's user record. Every field is optional; the keychain helper stores the
// record field by field (KZAPKeyChain).
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSObject.h"

class KZAUserInfo : public NSObject {
public:
    std::optional<std::string> token;        // access token
    std::optional<std::string> openId;       // open id
    std::optional<NSDate> expirationDate;    // expiry of the token
    std::optional<std::string> userId;       // user id at the account service
    std::optional<std::string> uniqName;     // display name
    std::optional<std::string> sex;          // gender as the service sends it
    std::optional<std::string> largeAvatar;  // addresses of the avatar pictures
    std::optional<std::string> midAvatar;
    std::optional<std::string> tinyAvatar;
    std::optional<std::string> kzid;  // account id

    // One record per process (nothing in the application uses it).
    static std::shared_ptr<KZAUserInfo> shareUserInfo();
};
