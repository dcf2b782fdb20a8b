#pragma once
// The asking screen; the text given is put into its question box.
//
// Least form: the titled empty page keeping what its opener gave it; its subsystem's screen
// replaces it (same name, same calls).
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class TMSerializable;

class YVNewPublishQuestionViewController : public YVPlaceholderViewController {
public:
    YVNewPublishQuestionViewController();

    std::string placeHolderString;
    void setPlaceHolderString(const std::string& value) { placeHolderString = value; }

    // Re-asking a question (judgeReAsk with reAskObject) or re-answering an answer (judgeReAnswer
    // with reAnswerObject) that failed the service's audit: the record from the message box or
    // the history lists.
    bool judgeReAsk = false;
    std::shared_ptr<TMSerializable> reAskObject;
    bool judgeReAnswer = false;
    std::shared_ptr<TMSerializable> reAnswerObject;
    void setJudgeReAsk(bool value) { judgeReAsk = value; }
    void setReAskObject(std::shared_ptr<TMSerializable> record) { reAskObject = std::move(record); }
    void setJudgeReAnswer(bool value) { judgeReAnswer = value; }
    void setReAnswerObject(std::shared_ptr<TMSerializable> record) { reAnswerObject = std::move(record); }
};
