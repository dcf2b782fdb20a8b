#pragma once
// The login record: what the login manager keeps of the signed-in state across restarts, written
// as the XML file "login_info_ios" in Documents (root element YVLoginInfoObject, one child
// element per field that has a value, the user record as the element "user" with its id as the
// attribute "id"). The login type is not in it (user defaults, "yvloginType").
//
// The record file holds no secret: the login ticket lives in the keychain stand-in, and `token`
// is only read, from records written before that, to move it there. Every field is optional.
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVUserObject;

class YVLoginInfoObject : public TMSerializable {
public:
    std::shared_ptr<YVUserObject> user;
    std::optional<std::string> uin;
    std::optional<std::string> token;
    std::optional<std::string> openID;
    std::optional<std::string> deviceName;
    std::optional<std::string> deviceVersion;
    std::optional<std::string> deviceModel;
    std::optional<std::string> deviceLocalizeModel;
    std::optional<std::string> deviceUUID;
    std::optional<std::string> deviceToken;
    std::optional<std::string> encodeUid;
    TM_SERIALIZABLE(YVLoginInfoObject)
};
