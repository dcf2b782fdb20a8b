/*
 * Leads from the container through ahistory to a list of questions, each pointing to the user's
 * own answer in myanswer. Both pointers start null and need a test on the way down. Question and
 * answer carry separate IDs, times and pictures.
 */
#pragma once
// The questions the signed-in user answered (URI "answerhistory"), each with the user's answer.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVLocationObject;
class YVAnswerHistory;
class YVUserAnswerObject;
class YVMyAnswerObject;

class YVUserAnswerContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::shared_ptr<YVAnswerHistory> ahistory;
    TM_SERIALIZABLE(YVUserAnswerContainerObject)
};

class YVAnswerHistory : public TMSerializable {
public:
    std::vector<std::shared_ptr<YVUserAnswerObject>> question;
    TM_SERIALIZABLE(YVAnswerHistory)
};

class YVUserAnswerObject : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::optional<std::string> hid;
    std::shared_ptr<YVMyAnswerObject> myanswer;
    std::optional<std::string> title;
    std::shared_ptr<YVLocationObject> location;
    std::optional<NSDate> time;
    std::vector<std::string> image;
    // A plain number, unlike the text score of YVUserQuestionObject, so an unset score can't be
    // told from 0.
    int64_t score = 0;

    // Covers the question's pictures only; those of the answer are in myanswer->image.
    bool hasImage() const { return !image.empty(); }
    TM_SERIALIZABLE(YVUserAnswerObject)
};

class YVMyAnswerObject : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::optional<std::string> hid;
    std::optional<std::string> content;
    bool selected = false;
    std::optional<NSDate> time;
    // Drives passedAudit(): unset or "" gives true, while a text such as "7" gives false.
    std::optional<std::string> auditId;
    int64_t numOfAgreements = 0;
    bool anonymous = false;
    std::vector<std::string> image;

    // YES unless an audit id is set: absent and empty both mean the answer passed.
    bool passedAudit() const { return !auditId || auditId->empty(); }
    TM_SERIALIZABLE(YVMyAnswerObject)
};
