#pragma once
// The signed-in user's questions (URI "questionhistory").
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVLocationObject;
class YVQuestionHistory;
class YVUserQuestionObject;

class YVUserQuestionContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::shared_ptr<YVQuestionHistory> qhistory;
    TM_SERIALIZABLE(YVUserQuestionContainerObject)
};

class YVQuestionHistory : public TMSerializable {
public:
    std::vector<std::shared_ptr<YVUserQuestionObject>> question;
    TM_SERIALIZABLE(YVQuestionHistory)
};

class YVUserQuestionObject : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::optional<std::string> hid;  // the last row's hid is the cursor of the next page
    bool anonymous = false;
    bool solved = false;
    std::optional<std::string> auditId;  // set when the question failed the audit
    std::optional<std::string> title;
    std::optional<std::string> content;
    std::shared_ptr<YVLocationObject> location;
    std::optional<NSDate> time;
    std::vector<std::string> image;  // picture ids
    std::optional<std::string> score;
    int64_t numOfAnswers = 0;

    // YES unless an audit id is set: absent and empty both mean the question passed.
    bool passedAudit() const { return !auditId || auditId->empty(); }
    bool hasImage() const { return !image.empty(); }
    TM_SERIALIZABLE(YVUserQuestionObject)
};
