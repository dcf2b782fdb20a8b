/*
 * Draws a spinner of twelve spokes whose position comes from the clock alone. Starting notes the
 * time, and each drawing works out the leading spoke from the time passed and asks for the next
 * redraw when that spoke is due to move. No step counter is kept, so late or extra drawings do not
 * upset the speed.
 */
#include "platform/uikit/UIActivityIndicatorView.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/ScreenFrames.h"
#include "platform/uikit/UIGraphics.h"

UIActivityIndicatorView::UIActivityIndicatorView() : UIActivityIndicatorView(CGRectZero) {}

UIActivityIndicatorView::UIActivityIndicatorView(const CGRect& frame) : UIView(frame) {
    setBackgroundColor(UIColor::clearColor());
    setUserInteractionEnabled(false);
    setHidden(true);
}

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style)
    : UIActivityIndicatorView(CGRectZero) {
    style_ = style;
    setFrame({{0, 0}, sizeThatFits(CGSizeZero)});
}

// Resizes about the centre: a 20 point spinner at x = 10 made 37 points wide moves to 10 + (20 -
// 37) / 2 = 1.5, its middle still at 20.
void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style) {
    style_ = style;
    CGRect f = frame();
    CGSize s = sizeThatFits(CGSizeZero);
    setFrame({{f.origin.x + (f.size.width - s.width) / 2, f.origin.y + (f.size.height - s.height) / 2}, s});
}

UIColorRef UIActivityIndicatorView::color() const {
    if (color_) return color_;
    return style_ == UIActivityIndicatorViewStyle::Gray ? UIColor::grayColor() : UIColor::whiteColor();
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    if (hides && !animating_) setHidden(true);
}

void UIActivityIndicatorView::startAnimating() {
    // Starting again while it runs keeps the old start time, so the spokes do not jump back.
    if (!animating_) start_ = yv::RunLoop::main().now();
    animating_ = true;
    setHidden(false);
}

void UIActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

CGSize UIActivityIndicatorView::sizeThatFits(CGSize) {
    double d = style_ == UIActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
    return {d, d};
}

void UIActivityIndicatorView::drawRect(const CGRect&) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    CGRect b = bounds();
    double r = std::min(b.size.width, b.size.height) / 2;
    double cx = CGRectGetMidX(b), cy = CGRectGetMidY(b);
    const double now = yv::RunLoop::main().now();
    // At 0.30 seconds, 0.30 * 12 = 3.6 gives step 3: spoke 3 leads, and the next redraw is due at
    // 4/12, about 0.33 seconds. When stopped, spoke 0 leads.
    const double step = animating_ ? std::floor((now - start_) * 12) : 0;
    int lead = static_cast<int>(step) % 12;
    // The lit spoke moves on twelve times a second.
    if (animating_) yv::ScreenUpdates::redrawAt(*ctx, b, start_ + (step + 1) / 12);
    UIColor c = *color();
    double width = style_ == UIActivityIndicatorViewStyle::WhiteLarge ? 3.5 : 2;
    for (int i = 0; i < 12; ++i) {
        // Spokes stand 30 degrees apart, and the -90 puts spoke 0 at the top.
        double angle = (i * 30 - 90) * M_PI / 180;
        // Steps since this spoke led; adding 12 keeps it from going negative. With lead 3, spoke 5
        // has age 10 and keeps 0.3 of the colour's alpha; the oldest, age 11, keeps 0.23.
        int age = (lead - i + 12) % 12;
        UIColor spoke = c;
        spoke.alpha *= 1 - age * 0.07;
        CGPoint from{cx + std::cos(angle) * r * 0.5, cy + std::sin(angle) * r * 0.5};
        CGPoint to{cx + std::cos(angle) * (r - width / 2), cy + std::sin(angle) * (r - width / 2)};
        ctx->drawLine(from, to, spoke, width);
    }
}

void UIActivityIndicatorView::appendDumpAttributes(std::string& line) const {
    if (animating_) line += " animating";
}
