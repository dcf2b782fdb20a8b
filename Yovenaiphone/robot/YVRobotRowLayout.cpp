/*
 * Makes the pieces of an expandable row and moves them into place. A caller can thread a running y
 * through placeLine, line after line: each call answers where the next line starts, and a hidden
 * line hands y back unchanged, so it leaves no gap. The last y can then size the row through
 * setRowHeight.
 */
#include "Yovenaiphone/robot/YVRobotRowLayout.h"

#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace yv::robotrow {

std::shared_ptr<UILabel> makeTagLabel(double y, const char* text) {
    return yv::makeLabel({.text = text,
                          .font = UIFont::systemFontOfSize(14),
                          .color = colorWithRGBHex(0xc5995a),
                          .frame = CGRectMake(3, y, 60, 15),
                          .background = UIColor::clearColor()});
}

std::shared_ptr<UILabel> makeValueLabel(double W, double y) {
    // Zero lines means no limit, which lets placeLine grow the label with its text. With W = 320
    // the label is 237 wide and ends at 300.
    return yv::makeLabel({.font = UIFont::systemFontOfSize(14),
                          .color = colorFromHexString("#666666"),
                          .frame = CGRectMake(kValueX, y - 3, W - 83, 35),
                          .lines = 0,
                          .background = UIColor::clearColor()});
}

std::shared_ptr<UIButton> makeDetailButton(const CGRect& frame) {
    return yv::makeButton({.title = "了解详情",
                           .font = UIFont::systemFontOfSize(14),
                           .color = colorFromHexString("#0c82da"),
                           .frame = frame});
}

void setSpacedText(UILabel& label, const std::string& text) {
    label.setAttributedText(yv::AttributedText{yv::TextRun{text, nullptr, nullptr}}, kLineSpacing);
}

// With y = 40, a fitted height of 34, gap 8 and valueDy −3, the tag sits at 40, the value at 37
// and the answer is 82: valueDy does not enter the sum. The value's text must be set before the
// call, since it is measured here.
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
    // The transform is absolute, so asking for the same state twice turns the arrow no further.
    UIView::animateWithDuration(0.4, 0, UIViewAnimationOptionCurveEaseOut,
                                yv::weakBind(&arrow, [to](UIImageView& a) { a.setTransform(to); }), nullptr);
}

void setRowHeight(UIView& row, double height) {
    CGRect f = row.frame();
    f.size.height = height;
    row.setFrame(f);
}

}  // namespace yv::robotrow
