/*
 * Models a reply as one record with a list of questions, each with its own list of answers. The
 * question type belongs to this reply alone, but the answers are the YVQAAnswer records of the
 * newer reply, so a change to that class reaches both.
 */
#pragma once
// The older reply of the robot request "say" and its community questions.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVUserObject;
class YVLocationObject;
// Defined in YVQANewContainerObject.h, which code that reads the answers must include; the
// declaration is enough for the pointers kept here.
class YVQAAnswer;
class YVReplyObject;
class YVQAQuestion;

class YVQAContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::shared_ptr<YVReplyObject> reply;
    TM_SERIALIZABLE(YVQAContainerObject)
};

class YVReplyObject : public TMSerializable {
public:
    std::optional<std::string> lid;
    std::optional<std::string> qid;
    std::optional<std::string> type;
    std::optional<std::string> title;
    std::optional<std::string> content;
    std::shared_ptr<YVLocationObject> location;
    std::vector<std::string> image;
    std::vector<std::shared_ptr<YVQAQuestion>> question;
    TM_SERIALIZABLE(YVReplyObject)
};

class YVQAQuestion : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::shared_ptr<YVUserObject> user;
    std::optional<std::string> title;
    bool anonymous = false;
    std::optional<std::string> content;
    std::shared_ptr<YVLocationObject> location;
    std::vector<std::string> image;
    std::vector<std::shared_ptr<YVQAAnswer>> answer;
    TM_SERIALIZABLE(YVQAQuestion)
};
