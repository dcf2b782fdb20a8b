#pragma once
// One row of the similar-questions list: the title (cut to 46 characters) over its agreement
// count (hidden when 0, the answer count then moves left) and "回答 %d". initViewWithQuestion lays
// the row out and sets the cell's height, which the list uses as the row height.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITableViewCell.h"

class UIImageView;
class UILabel;
class YVAutoResizeLabel;
class YVQANewQuestion;

class YVSimilarQuestionTableViewCell : public UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "similarQuestionCell";
    static constexpr int64_t kTitleLength = 46;

    YVSimilarQuestionTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    void initViewWithQuestion(const std::shared_ptr<YVQANewQuestion>& question);

    std::optional<std::string> questionID;
    std::shared_ptr<YVAutoResizeLabel> questionTitleLabel;
    std::shared_ptr<UIImageView> agreeImg;
    std::shared_ptr<UILabel> agreeTitleLabel, agreeLabel, extraLabel;
    std::shared_ptr<UIImageView> splittedLine;
    float tempHeight = 0;
    int agreeCount = 0, answerCount = 0;
};
