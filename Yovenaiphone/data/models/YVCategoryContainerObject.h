#pragma once
// The answer tab's category tree (URI "categories"): three levels of categories. The answer-tab
// screens also build groups of their own from YVCategoryObject for their category table.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVCategoryObject;
class YVSecondaryCategoryObject;
class YVthirdCategoryObject;

class YVCategoryContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::vector<std::shared_ptr<YVCategoryObject>> category1;
    TM_SERIALIZABLE(YVCategoryContainerObject)
};

class YVCategoryObject : public TMSerializable {
public:
    std::optional<std::string> name;
    std::optional<std::string> dataID;
    std::vector<std::shared_ptr<YVSecondaryCategoryObject>> category2;
    bool hasTitle = false;
    bool ButtonStyle = false;
    bool notKeyWord = false;
    bool judgeSelected = false;
    bool defaultOpen = false;
    bool ifContentKind = false;
    std::optional<std::string> title;  // section title of a group
    TM_SERIALIZABLE(YVCategoryObject)
};

class YVSecondaryCategoryObject : public TMSerializable {
public:
    std::optional<std::string> name;
    std::optional<std::string> realName;  // the name used when the category is chosen
    std::optional<std::string> dataID;
    bool judgeSelected = false;
    std::vector<std::shared_ptr<YVthirdCategoryObject>> category3;
    TM_SERIALIZABLE(YVSecondaryCategoryObject)
};

class YVthirdCategoryObject : public TMSerializable {
public:
    std::optional<std::string> name;
    std::optional<std::string> dataID;
    TM_SERIALIZABLE(YVthirdCategoryObject)
};
