/*
 * Draws a bar in two layers, the track across the bounds and then the fill over its left part,
 * whose width is the clamped progress times the full width; an image takes precedence over a
 * colour in either layer.
 */
#include "platform/uikit/UIProgressView.h"

#include <algorithm>
#include <cstdio>

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGraphics.h"

UIProgressView::UIProgressView() : UIProgressView(CGRectZero) {}

UIProgressView::UIProgressView(const CGRect& frame) : UIView(frame) {
    setBackgroundColor(UIColor::clearColor());
    setUserInteractionEnabled(false);
}

UIProgressView::UIProgressView(UIProgressViewStyle style) : UIProgressView(CGRectMake(0, 0, 0, kHeight)) {
    progressViewStyle = style;
}

// Clamping here keeps the fill within the bounds when drawn: 1.4 is stored as 1.
void UIProgressView::setProgress(double progress, bool) { progress_ = std::clamp(progress, 0.0, 1.0); }

CGSize UIProgressView::sizeThatFits(CGSize size) {
    // A width of 0 or less keeps the current one; the height ignores the request.
    return {size.width > 0 ? size.width : bounds().size.width, kHeight};
}

void UIProgressView::drawRect(const CGRect&) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    CGRect b = bounds();
    CGRect fill{b.origin, {b.size.width * progress_, b.size.height}};
    // The Bar style with neither a track image nor a track colour draws no track.
    if (trackImage)
        ctx->drawImage(*trackImage, b);
    else if (progressViewStyle == UIProgressViewStyle::Default || trackTintColor)
        ctx->fillRect(b, trackTintColor ? *trackTintColor : UIColor(0.72, 0.72, 0.72, 1));
    if (fill.size.width <= 0) return;
    if (progressImage)
        ctx->drawImage(*progressImage, fill);
    else
        ctx->fillRect(fill, progressTintColor ? *progressTintColor : tintColorValue());
}

void UIProgressView::appendDumpAttributes(std::string& line) const {
    char buf[32];
    std::snprintf(buf, sizeof buf, " progress=%g", progress_);
    line += buf;
}
