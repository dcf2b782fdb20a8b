/*
 * Leads from the container through msgbox to the list of messages. Each message has one optional
 * agreement and two lists, for answers and questions, and its type is a text that tells the kinds
 * apart. Nothing in the record ties the type to the parts that are filled, so readers test a part
 * before using it.
 */
#pragma once
// The message box (URI "msgbox"): one page of messages, each naming the agreement, answers or
// questions it reports.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

// These three classes are defined elsewhere: reading through their pointers needs
// YVStatusObject.h, YVLocationObject.h and YVUserObject.h, the last for YVUserCenterUserObject.
class YVStatusObject;
class YVLocationObject;
class YVUserCenterUserObject;
class YVUserCenterMsgBoxObject;
class YVUserCenterObject;
class YVUserCenterAgreementObject;
class YVUserCenterAnswerObject;
class YVUserCenterQuestionObject;

class YVUserCenterContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::shared_ptr<YVUserCenterMsgBoxObject> msgbox;
    TM_SERIALIZABLE(YVUserCenterContainerObject)
};

class YVUserCenterMsgBoxObject : public TMSerializable {
public:
    std::optional<std::string> uid;
    std::vector<std::shared_ptr<YVUserCenterObject>> msg;
    TM_SERIALIZABLE(YVUserCenterMsgBoxObject)
};

// One message. The message box acts on the last entry of answer and question.
class YVUserCenterObject : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::optional<std::string> type;  // "got_answer", "answer_adopted", "q_audit_failed", ...
    bool read = false;
    std::optional<NSDate> time;
    std::shared_ptr<YVUserCenterAgreementObject> agreement;
    // With three entries the last is index 2. Test for an empty list first, since back() on an
    // empty vector is undefined.
    std::vector<std::shared_ptr<YVUserCenterAnswerObject>> answer;
    std::vector<std::shared_ptr<YVUserCenterQuestionObject>> question;
    TM_SERIALIZABLE(YVUserCenterObject)
};

class YVUserCenterAgreementObject : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::optional<std::string> nickname;
    std::optional<NSDate> time;
    std::optional<std::string> photo;
    TM_SERIALIZABLE(YVUserCenterAgreementObject)
};

class YVUserCenterAnswerObject : public TMSerializable {
public:
    std::shared_ptr<YVUserCenterUserObject> user;
    // Optional text as in the history records, but this class has no passedAudit(), so a reader
    // has to handle both unset and empty.
    std::optional<std::string> auditId;
    std::optional<std::string> dataID;
    std::optional<std::string> toid;  // the answer to show, when present
    std::optional<std::string> content;
    std::optional<NSDate> time;
    bool anonymous = false;
    std::shared_ptr<YVLocationObject> location;
    std::vector<std::string> image;
    TM_SERIALIZABLE(YVUserCenterAnswerObject)
};

// Repeats the fields of YVUserCenterAnswerObject and adds solved, title and score. The two share
// no base beyond TMSerializable, so a change to the common fields has to be made in both.
class YVUserCenterQuestionObject : public TMSerializable {
public:
    std::shared_ptr<YVUserCenterUserObject> user;
    std::optional<std::string> auditId;
    std::optional<std::string> dataID;
    std::optional<std::string> toid;
    std::optional<std::string> content;
    std::optional<NSDate> time;
    bool anonymous = false;
    std::shared_ptr<YVLocationObject> location;
    bool solved = false;
    std::vector<std::string> image;
    std::optional<std::string> title;
    std::optional<std::string> score;
    TM_SERIALIZABLE(YVUserCenterQuestionObject)
};
