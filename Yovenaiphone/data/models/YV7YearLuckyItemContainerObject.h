#pragma once
// The anniversary lucky draw: the signed-in user with their red envelopes
// ("anniv7/api/GetUser").
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YV7YearLuckyItemsObject;
class YV7YearLuckyItemObject;

class YV7YearLuckyItemContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::optional<std::string> uid;
    std::optional<std::string> nickname;
    std::optional<std::string> pic;
    std::optional<std::string> qb;
    std::optional<std::string> withdraw;
    std::optional<std::string> lmcnt;
    int64_t recvcnt = 0;
    int64_t loginat = 0;
    std::optional<NSDate> ctime;
    std::shared_ptr<YV7YearLuckyItemsObject> details;
    TM_SERIALIZABLE(YV7YearLuckyItemContainerObject)
};

class YV7YearLuckyItemsObject : public TMSerializable {
public:
    std::vector<std::shared_ptr<YV7YearLuckyItemObject>> detail;
    TM_SERIALIZABLE(YV7YearLuckyItemsObject)
};

// One red envelope.
class YV7YearLuckyItemObject : public TMSerializable {
public:
    std::optional<std::string> lmid;
    int64_t inviters = 0;  // friends needed to open it
    int64_t users = 0;     // friends who opened it
    int64_t utype = 0;
    std::optional<std::string> qb;
    bool owner = false;
    std::optional<std::string> ownerid;
    std::optional<std::string> ownername;
    std::optional<std::string> ownerpic;
    std::optional<std::string> flag;  // text here, a number in YVLuckyDetailContainerObject
    std::optional<NSDate> ctime;
    TM_SERIALIZABLE(YV7YearLuckyItemObject)
};
