#pragma once
// One community question similar to the user's, with its first answer: the title (clipped to
// 17), the answer (clipped to 46, line spacing), the answerer's round avatar and name (clipped
// to 7, at most 82 wide; "匿名用户" for an anonymous answer), "|  " and the answer's age, the
// number of agreements with its symbol (none for "0"), and on row 0 the good-answer badge when
// the question has one. Below the answer's bottom B: name, time and avatar at B + 10, the
// agreements at B + 14, right-aligned 10 from the cell's edge (8 more to the left in the
// answer page's card, belongToQA). rowHeight = answer height + 90. The title is as wide as the
// answer, or ends 10 points before the badge where the badge shows.
//
// Every update rewrites all the cell shows, so a reused cell keeps nothing of its last row; a
// question without answers shows kNoAnswerText in the answer's place, hides the avatar and
// empties the name, time and agreements. A tap on the avatar
// or the name sends the delegate avatarBtnClick with the answerer's id, never for an anonymous
// answer. The design loads the cell from the layout file "YVQARecCell"; loadFromNib() builds
// that layout (320 × 120) and runs awakeFromNib. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"

class UIImageView;
class UILabel;
class YVImageButton;
class YVQAAnswer;
class YVQACardDelegate;
class YVQANewQuestion;
class YVSpacingLabel;

class YVQARecCell : public UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "recommend";
    static constexpr double kNameMaxWidth = 82;
    // The answer's width in a row of the list screen (in the answer card, 10 points less).
    static constexpr double kAnswerWidth = 300;
    // What a question without answers shows where the answer would be.
    static constexpr const char* kNoAnswerText = "这个问题还在等待回答";

    YVQARecCell(UITableViewCellStyle style, const std::string& reuseIdentifier);
    static std::shared_ptr<YVQARecCell> loadFromNib();

    std::weak_ptr<YVQACardDelegate> delegate;
    bool belongToQA = false;
    std::weak_ptr<UILabel> titleLabel;
    std::weak_ptr<YVSpacingLabel> answerLabel;
    std::weak_ptr<YVImageButton> avatarBtn;
    std::weak_ptr<UILabel> nameLabel;
    std::weak_ptr<UILabel> timeLabel;
    std::weak_ptr<UILabel> agreeNumLabel;
    std::weak_ptr<UIImageView> agreeImgView;
    std::weak_ptr<UIImageView> qaRecImgView;
    double rowHeight = 0;
    std::shared_ptr<YVQAAnswer> answer;

    // Round avatar, the name's tap, title font 16.5, badge hidden.
    void awakeFromNib();
    void updateCellWithData(const std::shared_ptr<YVQANewQuestion>& question, const NSIndexPath& indexPath);
    double cellHeight() const { return rowHeight; }
    void avatarClick();
};
