#pragma once
// One page of questions to answer: the answer of "catquestions", "recquestions", "nearby" and
// "reward".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVLocationObject;
class YVUserCenterUserObject;
class YVNearlyQuestionObject;
class YVLocationCategoryObject;

class YVNearlyQuestionContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::shared_ptr<YVLocationObject> location;  // place of the request
    std::vector<std::shared_ptr<YVNearlyQuestionObject>> question;
    TM_SERIALIZABLE(YVNearlyQuestionContainerObject)
};

class YVNearlyQuestionObject : public TMSerializable {
public:
    std::optional<std::string> urgent;  // declared as text here: kept as it came, not a truth value
    std::optional<NSDate> time;
    std::optional<std::string> numOfAnswers;
    std::optional<std::string> score;
    bool anonymous = false;
    std::optional<std::string> dataID;
    bool solved = false;
    std::shared_ptr<YVUserCenterUserObject> user;
    std::shared_ptr<YVLocationCategoryObject> category;
    std::optional<std::string> title;
    std::optional<std::string> content;
    std::shared_ptr<YVLocationObject> location;
    std::vector<std::string> image;
    TM_SERIALIZABLE(YVNearlyQuestionObject)
};

class YVLocationCategoryObject : public TMSerializable {
public:
    std::optional<std::string> name;
    std::optional<std::string> dataID;
    TM_SERIALIZABLE(YVLocationCategoryObject)
};
