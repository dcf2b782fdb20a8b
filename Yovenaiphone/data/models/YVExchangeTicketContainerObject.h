#pragma once
// The login exchange (multipart post "login"): the session the server hands out for an outside
// credential.
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVExchangeTicketObject;

class YVExchangeTicketContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::shared_ptr<YVExchangeTicketObject> ticket;
    TM_SERIALIZABLE(YVExchangeTicketContainerObject)
};

class YVExchangeTicketObject : public TMSerializable {
public:
    std::optional<std::string> secret;      // the login ticket (cookie y_key)
    std::optional<std::string> uid;         // the user id (cookie y_uid)
    std::optional<std::string> encodedUid;  // carried by the riddle game's share links
    TM_SERIALIZABLE(YVExchangeTicketObject)
};
