#pragma once
// The periodic check (URI "checkupdate"): message count, newest version, festival and the
// current campaign with its period.
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVBasicInfo;
class YVAppVersion;
class YVFestivalInfo;
class YV7YearPeriodObject;

class YVBasicInfoContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::shared_ptr<YVBasicInfo> userInfo;
    std::shared_ptr<YVAppVersion> appInfo;
    std::shared_ptr<YVFestivalInfo> festivalInfo;
    std::shared_ptr<YV7YearPeriodObject> eventInfo;
    TM_SERIALIZABLE(YVBasicInfoContainerObject)
};

class YVBasicInfo : public TMSerializable {
public:
    std::optional<std::string> msgCnt;  // unread messages
    TM_SERIALIZABLE(YVBasicInfo)
};

class YVAppVersion : public TMSerializable {
public:
    std::optional<std::string> version;
    std::optional<std::string> downloadUrl;
    std::optional<std::string> md5;
    std::optional<std::string> code;
    // The mapped property "description": the message of the update alert.
    std::optional<std::string> descriptionText;
    TM_SERIALIZABLE(YVAppVersion)
};

class YVFestivalInfo : public TMSerializable {
public:
    bool active = false;
    std::optional<std::string> name;
    std::optional<std::string> image;
    std::optional<std::string> title;
    // The mapped property "description".
    std::optional<std::string> descriptionText;
    TM_SERIALIZABLE(YVFestivalInfo)
};

// The current campaign: the highlights tab is marked while the present lies in [start, close].
class YV7YearPeriodObject : public TMSerializable {
public:
    std::optional<std::string> introduction;
    std::optional<std::string> name;
    std::optional<NSDate> start;
    std::optional<NSDate> close;
    std::optional<std::string> url;
    TM_SERIALIZABLE(YV7YearPeriodObject)
};
