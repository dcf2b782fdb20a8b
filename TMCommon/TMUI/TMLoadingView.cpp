/*
 * An alert box whose spinner starts turning on construction and is centred again at each layout.
 */
#include "TMCommon/TMUI/TMLoadingView.h"

TMLoadingView::TMLoadingView(const std::string& title) : TMLoadingView(CGRectZero) { setTitle(title); }

TMLoadingView::TMLoadingView(const CGRect& frame) : UIAlertView(frame) {
    loadingIndicator = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::WhiteLarge);
    addSubview(loadingIndicator);
    loadingIndicator->startAnimating();
}

void TMLoadingView::layoutSubviews() {
    // The spinner is a public field, so a caller can have set it to null.
    if (!loadingIndicator) return;
    CGRect b = bounds();
    loadingIndicator->setCenter(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)));
}

void TMLoadingView::dismiss() { dismissWithClickedButtonIndex(-1, false); }
