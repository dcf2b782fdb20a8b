#pragma once
// The row of the profile screens (personal settings, gender editor, the keyword row): a title
// (`firstLabel`), a value (`secondLabel`), the arrow accessory ("cellRightArrow"), the grey hint
// "点击选择" for an empty value and an optional check mark ("secondChoose.png") 15 points from
// the right edge.
//
// `position` is the row's place in its section as the screens set it (1 unless set); setting a
// different value repaints the background white, nothing else reads it. The accessory can be
// removed (setAccessoryEnabled(false)) but never brought back. The check mark is made on the first
// showChooseImageView call, hidden, then shown or hidden as asked.
#include <memory>

#include "TMCommon/TMUI/TMFixedTableViewCell.h"

class UIImageView;
class UILabel;

class YVFixedTableViewCell : public TMFixedTableViewCell {
public:
    static constexpr const char* kPlaceHolder = "点击选择";
    static constexpr double kLabelHeight = 40;

    // init — the two-label style, both labels in the content view, white backgrounds.
    YVFixedTableViewCell();
    // initWithFrame: — the plain variant without the two labels.
    explicit YVFixedTableViewCell(const CGRect& frame);

    std::shared_ptr<UILabel> firstLabel;
    std::shared_ptr<UILabel> secondLabel;
    std::shared_ptr<UIImageView> chooseImageView;

    int position() const { return position_; }
    void setPosition(int position);

    void setAccessoryEnabled(bool enabled);
    void setSelectedEnabled(bool enabled);
    void showDetailPlaceHolder();
    void showChooseImageView(bool show);

    void layoutSubviews() override;

    // The image view showing "cellRightArrow" that every profile row takes as its accessory.
    static std::shared_ptr<UIImageView> makeArrowView();

private:
    int position_ = 1;
};
