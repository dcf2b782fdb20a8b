/*
 * Draws a page's load progress as a coloured line and ties it to the network activity indicator
 * and to the line's own fading. Progress reports enter through followLoadProgress, which handles
 * the two ends of a load and then hands the value to setProgress; failures enter through
 * loadDidFail. Drawing reads back the value the base class holds.
 */
#include "Yovenaiphone/widgets/ChromeProgressBar.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/NSError.h"
#include "platform/net/NSURLError.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGraphics.h"

ChromeProgressBar::ChromeProgressBar(const CGRect& frame) : UIProgressView(frame) {
    progressViewStyle = YVSystemVersionAtLeast7() ? UIProgressViewStyle::Bar : UIProgressViewStyle::Default;
    UIProgressView::setProgress(0, false);
}

void ChromeProgressBar::setProgress(double progress, bool animated) {
    UIProgressView::setProgress(progress, animated);
    // Both sides are compared in single precision, so a rounding difference beyond float does not
    // count as lag.
    if (animated || static_cast<float>(UIProgressView::progress()) < static_cast<float>(progress))
        UIProgressView::setProgress(progress, false);
}

void ChromeProgressBar::drawRect(const CGRect& rect) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    const double height = YVSystemVersionAtLeast7() ? rect.size.height : rect.size.height - 2;
    ctx->fillRect(CGRect{rect.origin, {progress() * rect.size.width, height}}, *colorWithRGBAHex(0x0C82DAFF));
}

void ChromeProgressBar::followLoadProgress(float progress) {
    auto line = self<ChromeProgressBar>();
    if (progress == 0.0f) {
        UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(true);
        UIProgressView::setProgress(0, false);
        UIView::animateWithDuration(kFadeDuration, [line] { line->setAlpha(1.0); });
    }
    // The old value must be read before the final setProgress replaces it: a line showing 0.75
    // waits 0.25 s before it fades, one already at 1 fades at once.
    if (progress == 1.0f) {
        UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(false);
        const double current = this->progress();
        UIView::animateWithDuration(
            kFadeDuration, 1.0 - current, 0, [line] { line->setAlpha(0.0); }, nullptr);
    }
    setProgress(progress, false);
}

void ChromeProgressBar::loadDidFail(const NSError& error) {
    setProgress(0, false);
    if (!(error.domain == NSURLErrorDomain && error.code == NSURLErrorCancelled))
        UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(false);
}
