/*
 * Leaves the progress value to the base class and paints it as one solid rectangle whose width
 * follows it: 0.5 in a 320-point wide rect fills 160 points.
 */
#include "Yovenaiphone/shell/ChromeProgressBar.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/shell/YVNavigationBar.h"
#include "platform/uikit/UIGraphics.h"

ChromeProgressBar::ChromeProgressBar(const CGRect& frame) : UIProgressView(frame) {
    progressViewStyle = YVSystemVersionAtLeast7() ? UIProgressViewStyle::Bar : UIProgressViewStyle::Default;
    UIProgressView::setProgress(0, false);
}

void ChromeProgressBar::setProgress(double progress, bool animated) {
    UIProgressView::setProgress(progress, animated);
    // Both sides are narrowed to float: 0.7 held as a float reads back slightly below the double
    // 0.7 and would otherwise count as lagging.
    if (animated || static_cast<float>(UIProgressView::progress()) < static_cast<float>(progress))
        UIProgressView::setProgress(progress, false);
}

void ChromeProgressBar::drawRect(const CGRect& rect) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    const double height = YVSystemVersionAtLeast7() ? rect.size.height : rect.size.height - 2;
    ctx->fillRect(CGRect{rect.origin, {progress() * rect.size.width, height}}, *colorWithRGBAHex(0x0C82DAFF));
}
