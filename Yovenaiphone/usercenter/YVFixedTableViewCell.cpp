/*
 * Builds and lays out the profile row. The default constructor makes the full row with two labels
 * of its own beside the base cell's labels, while the frame constructor leaves those two null, and
 * the layout code allows for both. Layout runs in two steps: the base class places its parts, then
 * this class moves the detail label, the backgrounds and the check mark to its own positions.
 */
#include "Yovenaiphone/usercenter/YVFixedTableViewCell.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {
// Makes a new view on each call, because a view can have only one superview and so can't be shared
// between rows.
std::shared_ptr<UIView> whiteView() {
    auto v = std::make_shared<UIView>(CGRectZero);
    v->setBackgroundColor(UIColor::whiteColor());
    return v;
}
}  // namespace

std::shared_ptr<UIImageView> YVFixedTableViewCell::makeArrowView() {
    return yv::makeImageView({.image = "cellRightArrow", .contentMode = UIViewContentMode::Center});
}

YVFixedTableViewCell::YVFixedTableViewCell() : TMFixedTableViewCell(UITableViewCellStyle::Value2, "") {
    selectionStyle = UITableViewCellSelectionStyle::Gray;
    auto title = textLabel();
    title->setBackgroundColor(UIColor::clearColor());
    title->setFont(UIFont::systemFontOfSize(16));
    title->setTextColor(colorFromHexString("#666666"));
    title->setTextAlignment(NSTextAlignment::Left);
    auto detail = detailTextLabel();
    detail->setBackgroundColor(UIColor::clearColor());
    detail->setFont(UIFont::systemFontOfSize(16));
    detail->setTextColor(colorFromHexString("#222222"));
    setAccessoryView(makeArrowView());
    // Both labels are centred in the row: a height of 44 gives y = (44 - 40) / 2 = 2. Their frames
    // overlap, 35 to 135 and 95 to 265, so the clear background matters: an opaque second label
    // would cover the end of a long title.
    const yv::LabelOptions fixedCellLabelLook{.font = UIFont::systemFontOfSize(17),
                                              .background = UIColor::clearColor()};
    firstLabel =
        yv::makeLabel(fixedCellLabelLook, {.frame = CGRectMake(35, (height - kLabelHeight) / 2, 100, kLabelHeight)});
    secondLabel =
        yv::makeLabel(fixedCellLabelLook, {.frame = CGRectMake(95, (height - kLabelHeight) / 2, 170, kLabelHeight)});
    contentView()->addSubview(firstLabel);
    contentView()->addSubview(secondLabel);
    setBackgroundColor(UIColor::whiteColor());
    setBackgroundView(whiteView());
}

YVFixedTableViewCell::YVFixedTableViewCell(const CGRect& frame) : TMFixedTableViewCell() {
    setFrame(frame);
    selectionStyle = UITableViewCellSelectionStyle::Gray;
    textLabel()->setBackgroundColor(UIColor::clearColor());
}

void YVFixedTableViewCell::setPosition(int position) {
    if (position == position_) return;
    position_ = position;
    setBackgroundColor(UIColor::whiteColor());
}

void YVFixedTableViewCell::setAccessoryEnabled(bool enabled) {
    if (!enabled) setAccessoryView(nullptr);
}

void YVFixedTableViewCell::setSelectedEnabled(bool enabled) {
    if (!enabled) setAccessoryView(nullptr);
}

void YVFixedTableViewCell::showDetailPlaceHolder() {
    auto detail = detailTextLabel();
    detail->setText(kPlaceHolder);
    detail->setTextColor(colorFromHexString("#999999"));
}

void YVFixedTableViewCell::showChooseImageView(bool show) {
    if (!chooseImageView) {
        chooseImageView = std::make_shared<UIImageView>(UIImage::imageNamed("secondChoose.png"));
        const CGSize size = chooseImageView->frame().size;
        // Puts the right edge of the mark 15 points inside the row: in a 320-point row a 20-point
        // mark starts at 320 - 15 - 20 = 285. layoutSubviews repeats this when the row's size
        // changes.
        chooseImageView->setFrame(
            CGRectMake(bounds().size.width - 15 - size.width, (height - size.height) / 2, size.width, size.height));
        chooseImageView->setHidden(true);
        // Added to the cell itself and not to the content view, which matches the use of the
        // cell's own bounds for its position.
        addSubview(chooseImageView);
    }
    chooseImageView->setHidden(!show);
}

void YVFixedTableViewCell::layoutSubviews() {
    // Must come first: the base layout sets the frames that are corrected below and would
    // otherwise overwrite them.
    TMFixedTableViewCell::layoutSubviews();
    if (secondLabel) {
        auto detail = detailTextLabel();
        CGRect f = detail->frame();
        f.origin.x = 95;
        // Centres the detail label on the second label, whose left edge it shares: with that label
        // at y 2 and 40 high, a 20-point detail label gets y = 2 + (40 - 20) / 2 = 12.
        f.origin.y = secondLabel->frame().origin.y + (secondLabel->frame().size.height - f.size.height) / 2;
        detail->setFrame(f);
    }
    // Stretches both backgrounds to a fixed 320 points from the left edge, whatever width the base
    // layout gave them. Either may be missing.
    for (const auto& background : {backgroundView(), selectedBackgroundView()}) {
        if (!background) continue;
        CGRect f = background->frame();
        f.origin.x = 0;
        f.size.width = 320;
        background->setFrame(f);
    }
    if (chooseImageView) {
        CGRect f = chooseImageView->frame();
        f.origin.x = bounds().size.width - 15 - f.size.width;
        f.origin.y = (bounds().size.height - f.size.height) / 2;
        chooseImageView->setFrame(f);
    }
}
