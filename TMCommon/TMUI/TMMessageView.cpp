/*
 * Sizes and paints a toast box around its text and an optional picture or spinner. Changes of
 * text, picture, font or mode go through layoutViews, which measures the text, sets the bounds,
 * stores the text's rectangle and asks for a redraw; drawRect then paints from those stored
 * values. The spinner is a subview and is placed by the layout, while the box, picture and text
 * are drawn by hand.
 */
#include "TMCommon/TMUI/TMMessageView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextLayout.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

namespace {
// Shared by layoutViews and drawRect, so the text is drawn with the same font and line breaking it
// was measured with.
yv::TextStyle messageStyle(const UIFontRef& font) {
    yv::TextStyle style;
    style.font = font;
    style.lineBreakMode = NSLineBreakMode::ByTruncatingTail;
    style.alignment = NSTextAlignment::Center;
    return style;
}
}  // namespace

TMMessageView::TMMessageView(const CGRect&) : UIView(CGRectZero) {
    CGRect screen = UIScreen::mainScreen()->bounds();
    // On a 320 × 568 screen the origin is (110, 234).
    setFrame(CGRectMake((screen.size.width - 100) / 2, (screen.size.height - 100) / 2, 100, 100));
    setBackgroundColor(UIColor::clearColor());
    msgFont_ = UIFont::systemFontOfSize(14);
    indicator_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::WhiteLarge);
    indicator_->setHidesWhenStopped(true);
    addSubview(indicator_);
}

void TMMessageView::setMsgText(const std::string& text) {
    msgText_ = text;
    layoutViews();
}

void TMMessageView::setMsgImage(std::shared_ptr<UIImage> image) {
    msgImage_ = std::move(image);
    layoutViews();
}

void TMMessageView::setMsgFont(UIFontRef font) {
    if (!font) return;
    msgFont_ = std::move(font);
    layoutViews();
}

void TMMessageView::setIsShowLoading(bool loading) {
    isShowLoading_ = loading;
    layoutViews();
}

void TMMessageView::startLoading() {
    // The mode is set first, so the layout has already made room for the spinner when it starts to
    // turn.
    setIsShowLoading(true);
    indicator_->startAnimating();
}

void TMMessageView::stopLoading() {
    setIsShowLoading(false);
    indicator_->stopAnimating();
}

void TMMessageView::layoutViews() {
    CGRect screen = UIScreen::mainScreen()->bounds();
    CGSize limit = CGSizeMake(screen.size.width / 2, screen.size.height / 3);
    CGSize textSize = yv::TextLayout::measure(msgText_, messageStyle(msgFont_), limit);

    double top = 10;
    // Spinner mode wins over a picture, which is kept and comes back when the mode ends.
    if (isShowLoading_) {
        top = indicator_->frame().size.height + 20;
    } else if (msgImage_) {
        top = msgImage_->size().height + 20;
    }
    double imageWidth = msgImage_ ? msgImage_->size().width : 0;
    // A text of 60 × 17 alone gives a width of max(80, 100) = 100, a height of 10 + 17 + 10 = 37
    // and a text x of 20. A picture of 40 × 30 above it moves the text down to 50 and makes the
    // height 77.
    double width = std::max(std::max(textSize.width, imageWidth) + 20, 100.0);
    double height = top + textSize.height + 10;

    // Setting the bounds keeps the centre, so a box that TMMessageCenter has moved grows evenly on
    // both sides: from 100 to 120 wide adds 10 left and right.
    setBounds(CGRectMake(0, 0, width, height));
    textRect_ = CGRectMake((width - textSize.width) / 2, top, textSize.width, textSize.height);
    if (isShowLoading_) {
        CGSize s = indicator_->frame().size;
        indicator_->setFrame(CGRectMake((width - s.width) / 2, 10, s.width, s.height));
    }
    setNeedsDisplay();
}

void TMMessageView::drawRoundRectangleInRect(const CGRect& rect, double radius) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    ctx->fillRect(rect, UIColor(0, 0, 0, 0.8), radius);
}

void TMMessageView::drawRect(const CGRect& rect) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    // Paints the whole bounds whatever part is asked for, so the corners always belong to the full
    // box.
    drawRoundRectangleInRect(bounds(), 10);
    if (!isShowLoading_ && msgImage_) {
        CGSize s = msgImage_->size();
        // Rounded down to a whole point: a picture 33 wide in a box of 100 starts at 33, not 33.5.
        double x = std::floor((bounds().size.width - s.width) / 2);
        ctx->drawImage(*msgImage_, CGRectMake(x, 10, s.width, s.height));
    }
    yv::TextStyle style = messageStyle(msgFont_);
    style.color = UIColor::whiteColor();
    ctx->drawText({{msgText_, nullptr, nullptr}}, textRect_, style);
}

void TMMessageView::appendDumpAttributes(std::string& line) const {
    line += " text=" + UIDumpQuote(msgText_);
    if (msgImage_) line += " image";
    if (isShowLoading_) line += " loading";
}
