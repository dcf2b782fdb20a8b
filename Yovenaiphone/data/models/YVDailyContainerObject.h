/*
 * Nests a magazine four levels deep: the root points to one wrapper record, the wrapper lists the
 * issues, and each issue lists its articles.
 */
#pragma once
// The daily magazine (URI "articles"): issues with their articles.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVDailyObjects;
class YVDailyObject;
class YVInnerDailyObject;

class YVDailyContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    // A single record, not a list: the issues are at articles->article, so a null check is needed
    // before looping. An existing wrapper can still hold an empty list.
    std::shared_ptr<YVDailyObjects> articles;
    TM_SERIALIZABLE(YVDailyContainerObject)
};

class YVDailyObjects : public TMSerializable {
public:
    std::vector<std::shared_ptr<YVDailyObject>> article;
    TM_SERIALIZABLE(YVDailyObjects)
};

// One issue.
class YVDailyObject : public TMSerializable {
public:
    std::optional<std::string> issue;
    std::optional<std::string> image;
    std::optional<NSDate> time;
    std::vector<std::shared_ptr<YVInnerDailyObject>> item;
    TM_SERIALIZABLE(YVDailyObject)
};

// One article.
class YVInnerDailyObject : public TMSerializable {
public:
    std::optional<std::string> title;
    std::optional<std::string> uri;
    TM_SERIALIZABLE(YVInnerDailyObject)
};
