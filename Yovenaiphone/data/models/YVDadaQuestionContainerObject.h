/*
 * Holds a list of questions, each pointing to separate records for its asker and its category. The
 * fields are plain data, and the property tables in the .cpp repeat each one by name with its
 * type, so a change here must be made there too.
 */
#pragma once
// A question list root that no request names as its answer class; its asker and category
// records also serve the collected questions of the favourites list.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVDadaQuestionObject;
class YVDadaQuestionUser;
class YVDadaQuestionCategory;

class YVDadaQuestionContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::vector<std::shared_ptr<YVDadaQuestionObject>> question;
    TM_SERIALIZABLE(YVDadaQuestionContainerObject)
};

class YVDadaQuestionObject : public TMSerializable {
public:
    // Kept as text like score and numOfAnswers; code that compares or adds these must convert them
    // first and handle an absent value.
    std::optional<std::string> pv;
    std::optional<std::string> score;
    std::optional<NSDate> time;
    std::optional<std::string> dataID;
    // Null until set, as is category, so check both before reading a name.
    std::shared_ptr<YVDadaQuestionUser> user;
    std::shared_ptr<YVDadaQuestionCategory> category;
    std::optional<std::string> title;
    std::optional<std::string> content;
    std::optional<std::string> numOfAnswers;
    TM_SERIALIZABLE(YVDadaQuestionObject)
};

class YVDadaQuestionUser : public TMSerializable {
public:
    std::optional<std::string> photo;
    std::optional<std::string> nickname;
    std::optional<std::string> dataID;
    TM_SERIALIZABLE(YVDadaQuestionUser)
};

class YVDadaQuestionCategory : public TMSerializable {
public:
    std::optional<std::string> name;
    std::optional<std::string> dataID;
    TM_SERIALIZABLE(YVDadaQuestionCategory)
};
