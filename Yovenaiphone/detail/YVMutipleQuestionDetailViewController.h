#pragma once
// The all-answers question detail screen: one question with all its answers, opened with the
// question's id (setQuestionID) and pushed on a navigation controller.
//
// Least form: the empty page titled "问题详情" with its back arrow, keeping the id it was given;
// the question detail screens replace it.
#include <optional>
#include <string>

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class YVMutipleQuestionDetailViewController : public YVPlaceholderViewController {
public:
    YVMutipleQuestionDetailViewController();

    const std::optional<std::string>& questionID() const { return questionID_; }
    void setQuestionID(std::optional<std::string> questionID) { questionID_ = std::move(questionID); }

private:
    std::optional<std::string> questionID_;
};
