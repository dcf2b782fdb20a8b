/*
 * Measures rich text for a given width and draws a laid-out frame with its pictures, turning y-up
 * coordinates into the view's own.
 */
#include "Yovenaiphone/widgets/CTColumnView.h"

#include <cmath>

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGraphics.h"

int64_t yv::richTextHeight(const NSAttributedString& text, int64_t width) {
    auto frame = CTFramesetter::createWithAttributedString(text)->createFrame(
        {0, 0}, CGRectMake(0, 0, static_cast<double>(width), 10000));
    if (!frame || frame->lines().empty()) return 0;
    double ascent = 0, descent = 0, leading = 0;
    frame->lines().back().typographicBounds(&ascent, &descent, &leading);
    // For a last line at y 9950.6 with descent 4.8, the cuts give 9950 and 4, so the height is
    // 10001 - 9950 + 4 = 55.
    const auto y = static_cast<int64_t>(frame->lineOrigins().back().y);
    const auto d = static_cast<int64_t>(descent);
    return 10001 - y + d;
}

CTColumnView::CTColumnView() : CTColumnView(CGRectZero) {}

CTColumnView::CTColumnView(const CGRect& frame) : UIView(frame) {}

void CTColumnView::drawRect(const CGRect&) {
    yv::Canvas* canvas = UIGraphicsGetCurrentContext();
    if (!canvas) return;
    const double height = bounds().size.height;
    if (ctFrame_) ctFrame_->draw(*canvas, height);
    for (const auto& picture : images) {
        if (!picture.image) continue;
        // In a view 400 high, a picture 50 high at y 100 is drawn from 400 - 100 - 50 = 250 down.
        const CGRect r = CGRectFromString(picture.rect);
        // From the y-up space to the view's own.
        canvas->drawImage(*picture.image,
                          CGRectMake(r.origin.x, height - r.origin.y - r.size.height, r.size.width, r.size.height));
    }
}
