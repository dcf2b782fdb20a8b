#pragma once
// What the answer robot's expandable rows (YVExpandCell for idioms, YVQAPoemCell for poems) share:
// the 40-point header (an icon, the name, a small arrow), the "了解详情" button, their taps and the
// end of every update. A header tap sends cellHeaderViewClick(indexPath); "了解详情" calls the
// row's own detailBtnClick. The taps are connected by the first update, since a cell has no shared
// owner yet while it is being built.
#include <memory>
#include <string>

#include "Yovenaiphone/robot/YVRobotRowDelegate.h"
#include "platform/uikit/UITableViewCell.h"

class UIButton;
class UILabel;
class UIImageView;

class YVRobotExpandRow : public UITableViewCell {
public:
    static constexpr double kHeaderHeight = 40;

    std::weak_ptr<YVRobotRowDelegate> delegate;
    NSIndexPath indexPath{0, 0};
    std::shared_ptr<UIImageView> iconImgView;
    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<UIView> cellHeaderView;
    std::shared_ptr<UIImageView> dicArrowImgView;
    // Made by the row (its place depends on the row's fields).
    std::shared_ptr<UIButton> detailButton;

    void tapGuesture();
    virtual void detailBtnClick() = 0;

protected:
    // The header: the icon (the picture at the frame), the name at (32, 11, nameWidth, 18),
    // system font 16, "#0c82da", and the arrow at (W − 30, 17, 8, 4); the row clips to its bounds.
    YVRobotExpandRow(UITableViewCellStyle style, const std::string& reuseIdentifier, const char* icon,
                     const CGRect& iconFrame, double nameWidth);
    // The start of every update: connects the taps once.
    void connectTaps();
    // The end of every update, with y under the last field shown: "了解详情" at y (15 high) when
    // the row has details; a row with no field to show has a grey name, "了解详情" on the name's
    // line and ends at 28. The row becomes y + 10 high when open, 40 when closed; a single row
    // shows no arrow and its header takes no taps. Answers the height.
    double finishUpdate(double y, bool hasFields, bool hasDetails, bool open, bool single);

private:
    bool connected_ = false;
};
