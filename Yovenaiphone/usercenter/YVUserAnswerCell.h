#pragma once
// The row of "我的回答": a question the user answered, seen from the user's own answer. Its
// state (adopted "被采纳", answered "已回答", or failed the audit "未通过审核" with the edit sign
// and "修改"), the answer's agreements after the like icon (icon, count and separator hidden
// while the count is 0; always shown for a failed answer), the answer's relative time ending at
// 311 points, the question's title on one line, and the question's signs row from 57 points, 10
// points under the title.
//
// A record without its own answer shows a neutral row: the title and the question's time, no
// state, no count. Every fill sets every view, so a reused row shows nothing of the record
// before. Main thread only.
#include <memory>

#include "Yovenaiphone/usercenter/YVUserHistoryCell.h"

class YVUserAnswerObject;

class YVUserAnswerCell : public YVUserHistoryCell {
public:
    static constexpr double kTimeRight = 311;

    YVUserAnswerCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<UILabel> likesNumLabel;  // the agreements, or "修改"
    std::shared_ptr<YVUserAnswerObject> answerObj;

    // Fills and lays out the row for the record (nothing for none).
    void updateData(const std::shared_ptr<YVUserAnswerObject>& record);
    // Lays the top row out for a time text of that width, ending at 311 points.
    void FixPositionWithTimeStringLength(double timeWidth);

    // YES when the question has pictures, a reward badge or a location.
    static bool useHigherLayout(const YVUserAnswerObject* record);
    // 103 or 77 points; 206 without a record.
    static double heightWithQuestion(const YVUserAnswerObject* record);
};
