#pragma once
// The similar-questions screen of a question detail: the questions like the one shown, each row
// opening its all-answers screen with "关闭" that returns to the screen at sourceIndex.
//
// Least form: the page titled "相似问题" with its back arrow, keeping what the opener sets; the
// list comes with the similar-questions screen.
#include <cstdint>
#include <optional>
#include <string>

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class YVSimilarQuestionViewController : public YVPlaceholderViewController {
public:
    YVSimilarQuestionViewController() : YVPlaceholderViewController("相似问题", "返回") {}

    std::optional<std::string> questionTitle, questionID;
    int32_t sourceIndex = 0;
    void setQuestionTitle(const std::optional<std::string>& t) { questionTitle = t; }
    void setQuestionID(const std::optional<std::string>& id) { questionID = id; }
    void setSourceIndex(int32_t index) { sourceIndex = index; }
};
