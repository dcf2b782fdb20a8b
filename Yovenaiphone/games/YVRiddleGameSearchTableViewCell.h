#pragma once
// One riddle in a list: its face, below it its hint, at the right a small tag picture with a
// word, a line under the riddle, and an invisible tap area over the right 100 points that reports
// the riddle to the delegate. Two lists use it, each with its own fill and row height: the riddle
// search (setSearchData, calculateCellHeightWithData, tag "转发") and the quiz result's wrong
// answers (setDataForGameResult, calculateCellHeightForGameResultWithData, tag "搜答案").
//
// Texts are measured as bounding rectangles at width 300 with their font and a line spacing
// (fractional sizes, a missing text 0 by 0); the labels show them as plain text. Each fill lays
// the whole cell out again, so a reused cell keeps nothing of its previous riddle. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/data/models/YVRiddleGameData.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"

class YVRiddleGameSearchTableViewCellDelegate {
public:
    virtual ~YVRiddleGameSearchTableViewCellDelegate() = default;
    // The tap area of the cell showing `riddle` was tapped.
    virtual void YVRiddleGameSearchTableViewCellRightButtonSelected(const std::shared_ptr<YVRiddleData>& riddle) = 0;
};

class YVRiddleGameSearchTableViewCell : public UITableViewCell {
public:
    static constexpr double kTextWidth = 300;
    static constexpr double kRightButtonWidth = 100;
    static constexpr const char* kTagPicture = "riddleGame_result_tableViewBtn.png";  // its size sizes the tag

    YVRiddleGameSearchTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    // Held weakly; told when the tap area is tapped.
    void setRiddleCelldelegate(const std::shared_ptr<YVRiddleGameSearchTableViewCellDelegate>& d) {
        riddleCelldelegate = d;
    }
    // Search list: face in system font 16 at y 13, hint 15 points below it, tag "转发" on
    // "riddleGame_play_tip_short_bg.png" centred on the hint 14 points from the right edge, the
    // line across the whole cell 14 points below the tag.
    void setSearchData(const std::shared_ptr<YVRiddleData>& riddle);
    // Result list: face in system font 18 at y 16, hint 25 points below its top, tag "搜答案" on
    // "riddleGame_play_tip_bg.png", the line keeping its 13-point insets.
    void setDataForGameResult(const std::shared_ptr<YVRiddleData>& riddle);
    // Search row height: face (font 16, spacing 9) + hint (font 15, spacing 7) + 28.
    static double calculateCellHeightWithData(const YVRiddleData& riddle);
    // Result row height: face (font 18, spacing 7) + hint (font 15, spacing 7) + 33.
    static double calculateCellHeightForGameResultWithData(const YVRiddleData& riddle);
    // Bounding size of the text at width 300 with that font size and line spacing.
    static CGSize measure(const std::optional<std::string>& text, double fontSize, double lineSpacing);

    std::weak_ptr<YVRiddleGameSearchTableViewCellDelegate> riddleCelldelegate;
    float height = 0;  // the content laid out by the last fill: the line's y + 2
    std::shared_ptr<YVRiddleData> data;
    std::shared_ptr<UILabel> faceLabel;
    std::shared_ptr<UILabel> hintLabel;
    std::shared_ptr<UIImageView> tipView;
    std::shared_ptr<UILabel> tiplabel;
    std::shared_ptr<UIView> lineView;
    std::shared_ptr<UIButton> rightBtn;

private:
    struct Fill;
    void fill(const std::shared_ptr<YVRiddleData>& riddle, const Fill& how);
    void rightBtnClicked();
};
