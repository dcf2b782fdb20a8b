/*
 * Turns a load error into a message and picks where it appears: a toast when the web view has a
 * request, else a label made on first need and reused afterwards.
 */
#include "Yovenaiphone/widgets/YVWebPageFailureView.h"

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIWebView.h"
#include "platform/uikit/WebViewFailure.h"

namespace yv {

void WebPageFailureView::show(UIView& container, UIWebView& web, const NSError& error) {
    const std::string text = webPageFailureText(error);
    // No text means nothing to report, so a label already showing stays as it is.
    if (text.empty()) return;
    if (web.request()) {
        TMMessageCenter::defaultCenter()->sendMessage(text, true);
        return;
    }
    if (!label_) {
        label_ = std::make_shared<UILabel>();
        label_->setFont(UIFont::systemFontOfSize(16));
        label_->setTextColor(colorWithRGBAHex(0x666666FF));
        label_->setBackgroundColor(UIColor::clearColor());
        label_->setTextAlignment(NSTextAlignment::Center);
        label_->setNumberOfLines(0);
        label_->setUserInteractionEnabled(false);
    }
    const CGRect w = web.frame();
    // For a web view at y 65, 320 × 415, the label is 280 wide at y 212.5, its middle 20 above the
    // web view's.
    label_->setFrame(CGRectMake(w.origin.x + 20, w.origin.y + w.size.height / 2 - 60, w.size.width - 40, 80));
    label_->setText(text);
    label_->setHidden(false);
    container.insertSubviewAboveSubview(label_, &web);
}

void WebPageFailureView::hide() {
    if (label_) label_->setHidden(true);
}

}  // namespace yv
