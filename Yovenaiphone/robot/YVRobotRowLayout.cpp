#include "Yovenaiphone/robot/YVRobotRowLayout.h"

#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace yv::robotrow {

std::shared_ptr<UILabel> makeLabel(const CGRect& frame, double size, const char* colour) {
    auto label = std::make_shared<UILabel>(frame);
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextColor(colorFromHexString(colour));
    label->setBackgroundColor(UIColor::clearColor());
    return label;
}

std::shared_ptr<UILabel> makeTagLabel(double y, const char* text) {
    auto label = std::make_shared<UILabel>(CGRectMake(3, y, 60, 15));
    label->setFont(UIFont::systemFontOfSize(14));
    label->setTextColor(colorWithRGBHex(0xc5995a));
    label->setBackgroundColor(UIColor::clearColor());
    label->setText(text);
    return label;
}

std::shared_ptr<UILabel> makeValueLabel(double W, double y) {
    auto label = makeLabel(CGRectMake(kValueX, y - 3, W - 83, 35), 14, "#666666");
    label->setNumberOfLines(0);
    return label;
}

std::shared_ptr<UIButton> makeDetailButton(const CGRect& frame) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setTitle("了解详情", UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    button->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
    return button;
}

void setSpacedText(UILabel& label, const std::string& text) {
    label.setAttributedText(yv::AttributedText{yv::TextRun{text, nullptr, nullptr}}, kLineSpacing);
}

double placeLine(UILabel& tag, UILabel& value, bool shown, double y, double gap, double valueDy) {
    tag.setHidden(!shown);
    value.setHidden(!shown);
    if (!shown) return y;
    moveTop(tag, y);
    CGRect f = value.frame();
    const double fitted = std::ceil(value.sizeThatFits(CGSizeMake(f.size.width, 10000)).height);
    f.origin.y = y + valueDy;
    f.size.height = fitted;
    value.setFrame(f);
    return y + fitted + gap;
}

void moveTop(UIView& view, double y) {
    CGRect f = view.frame();
    f.origin.y = y;
    view.setFrame(f);
}

void turnArrow(UIImageView& arrow, bool open) {
    const CGAffineTransform to = open ? CGAffineTransformMakeRotation(M_PI) : CGAffineTransformIdentity;
    UIView::animateWithDuration(0.4, 0, UIViewAnimationOptionCurveEaseOut,
                                yv::weakBind(&arrow, [to](UIImageView& a) { a.setTransform(to); }), nullptr);
}

void setRowHeight(UIView& row, double height) {
    CGRect f = row.frame();
    f.size.height = height;
    row.setFrame(f);
}

}  // namespace yv::robotrow
