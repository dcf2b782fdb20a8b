#pragma once
// One riddle found by the riddle search: its text, below it its hint, and at the right a "转发"
// badge over a transparent button that forwards the riddle to friends. Main thread only.
#include <memory>

#include "Yovenaiphone/data/models/YVRiddleGameData.h"
#include "Yovenaiphone/shell/YVSpacingLabel.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UITableViewCell.h"

class YVRiddleGameSearchTableViewCellDelegate {
public:
    virtual ~YVRiddleGameSearchTableViewCellDelegate() = default;
    // The right button of the cell showing `riddle` was tapped.
    virtual void YVRiddleGameSearchTableViewCellRightButtonSelected(const std::shared_ptr<YVRiddleData>& riddle) = 0;
};

class YVRiddleGameSearchTableViewCell : public UITableViewCell {
public:
    static constexpr double kTextWidth = 300;
    static constexpr double kRightButtonWidth = 100;

    YVRiddleGameSearchTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    // Held weakly; told when the right button is tapped.
    void setRiddleCelldelegate(const std::shared_ptr<YVRiddleGameSearchTableViewCellDelegate>& d) { delegate_ = d; }
    // Shows the riddle's face (system font 16, line spacing 7) and below it its hint; the badge
    // sits at the right, centred on the hint; the right button covers the right 100 points.
    void setSearchData(const std::shared_ptr<YVRiddleData>& riddle);
    // The row height: face (font 16, spacing 9) + 11 + hint (font 15, spacing 7) + 17, both
    // measured at width 300.
    static double calculateCellHeightWithData(const YVRiddleData& riddle);

    std::shared_ptr<YVRiddleData> riddle;
    std::shared_ptr<YVSpacingLabel> faceLabel;
    std::shared_ptr<YVSpacingLabel> hintLabel;
    std::shared_ptr<UIImageView> badge;
    std::shared_ptr<UILabel> badgeLabel;
    std::shared_ptr<UIView> line;
    std::shared_ptr<UIButton> rightButton;

private:
    void rightButtonClicked();
    std::weak_ptr<YVRiddleGameSearchTableViewCellDelegate> delegate_;
};
