#pragma once
// One red envelope in detail ("anniv7/api/GetLuckyMoney"), with the people who opened it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVLuckyDetailObject;
class YVLuckyDetailItemObject;

class YVLuckyDetailContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::optional<std::string> lmid;
    std::optional<std::string> qb;  // its whole value in Q coins
    std::optional<std::string> used;
    int64_t inviters = 0;
    int64_t users = 0;
    std::optional<std::string> ownerid;
    std::optional<std::string> ownername;
    std::optional<std::string> ownerpic;
    int64_t flag = 0;  // a number here, text in YV7YearLuckyItemObject
    std::optional<NSDate> ctime;
    std::optional<std::string> wxurl;  // the link shared to WeChat
    std::optional<std::string> qqurl;  // the link shared to QQ
    std::shared_ptr<YVLuckyDetailObject> details;
    TM_SERIALIZABLE(YVLuckyDetailContainerObject)
};

class YVLuckyDetailObject : public TMSerializable {
public:
    std::vector<std::shared_ptr<YVLuckyDetailItemObject>> detail;  // one per person who opened it
    TM_SERIALIZABLE(YVLuckyDetailObject)
};

class YVLuckyDetailItemObject : public TMSerializable {
public:
    std::optional<std::string> uid;
    bool owner = false;  // the signed-in user's own entry
    std::optional<std::string> qb;
    std::optional<std::string> nickname;
    std::optional<std::string> pic;
    std::optional<NSDate> ctime;
    TM_SERIALIZABLE(YVLuckyDetailItemObject)
};
