/*
 * Keeps a control at one fixed size, flips its state when a touch ends inside it, and draws track
 * and knob from plain fills.
 */
#include "platform/uikit/UISwitch.h"

#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGraphics.h"

UISwitch::UISwitch() : UISwitch(CGRectZero) {}

UISwitch::UISwitch(const CGRect& frame) : UIControl(frame) {
    setBackgroundColor(UIColor::clearColor());
    // The base constructor cannot reach this class's override, so the fixed size is applied here.
    UISwitch::setFrame(frame);
}

void UISwitch::setFrame(const CGRect& frame) { UIControl::setFrame({frame.origin, {kWidth, kHeight}}); }

void UISwitch::setOn(bool on, bool) { on_ = on; }

void UISwitch::endTrackingWithTouch(UITouch* touch, UIEvent* event) {
    if (!touch || !pointInside(touch->locationInView(this), event)) return;
    // Holds the switch alive while handlers run, as one of them may drop its last owner.
    auto keep = self<UISwitch>();
    on_ = !on_;
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISwitch::drawRect(const CGRect&) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    CGRect b = bounds();
    CGRect track{b.origin, {kWidth, kHeight}};
    double r = kHeight / 2;
    double dim = isEnabled() ? 1 : 0.5;
    if (on_) {
        UIColor c = onTintColor ? *onTintColor : UIColor(0.3, 0.85, 0.39, 1);
        c.alpha *= dim;
        ctx->fillRect(track, c, r);
    } else {
        ctx->fillRect(track, UIColor(0.9, 0.9, 0.9, dim), r);
        // The white fill inside the grey one leaves a ring 1.5 points wide.
        ctx->fillRect(CGRectInset(track, 1.5, 1.5), UIColor(1, 1, 1, dim), r - 1.5);
    }
    double d = kHeight - 3;
    // With the track at x = 0 the knob is 28 wide and starts at 21.5 when on, 1.5 when off.
    CGRect knob{{on_ ? CGRectGetMaxX(track) - 1.5 - d : track.origin.x + 1.5, track.origin.y + 1.5}, {d, d}};
    ctx->drawShadow(knob, UIColor(0, 0, 0, 0.25 * dim), {0, 2}, 2, d / 2);
    UIColor thumb = thumbTintColor ? *thumbTintColor : UIColor(1, 1, 1, 1);
    ctx->fillEllipse(knob, thumb);
}

void UISwitch::appendDumpAttributes(std::string& line) const { line += on_ ? " on" : " off"; }
