#pragma once
// The row of "我的提问": one of the user's own questions. Its state (solved "已解决", unsolved
// "未解决", or failed the audit "未通过审核" with the edit sign and "修改" in place of the count),
// the number of answers ("回答 %ld"), the question's relative time ending 10 points before the
// right edge, the title on one line (cut with an ellipsis), and the signs row (reward badge,
// pictures, location) from 58.5 points, 8 points under the title.
//
// A solved question reads solved even when it carries an audit id. Every fill sets every view,
// so a reused row shows nothing of the record before. Main thread only.
#include <memory>

#include "Yovenaiphone/usercenter/YVUserHistoryCell.h"

class YVUserQuestionObject;

class YVUserQuestionCell : public YVUserHistoryCell {
public:
    YVUserQuestionCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<UILabel> numberTypeLabel;  // "回答 n" or "修改"
    std::shared_ptr<UILabel> answersNumLabel;  // shows no text (two blanks for a failed question)
    std::shared_ptr<YVUserQuestionObject> questionObj;

    // Fills and lays out the row for the record (nothing for none).
    void updateData(const std::shared_ptr<YVUserQuestionObject>& question);

    // YES when the question has pictures, a reward badge or a location.
    static bool useHigherLayout(const YVUserQuestionObject* question);
    // 103 or 77 points; 206 without a record.
    static double heightWithQuestion(const YVUserQuestionObject* question);
    // The reward as a whole number (0 when absent or not a number).
    static int64_t rewardOf(const YVUserQuestionObject& question);
};
