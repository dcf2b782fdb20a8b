#pragma once
// An alert-style loading box: the alert's title with a large white spinner that turns from the
// start. The QQ login screen shows one with "登录中" while a login runs.
#include <memory>
#include <string>

#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertView.h"

class TMLoadingView : public UIAlertView {
public:
    // initWithTitle: — the alert made with the null rectangle, titled.
    explicit TMLoadingView(const std::string& title);
    // initWithFrame: — adds the spinner and starts it.
    explicit TMLoadingView(const CGRect& frame);

    std::shared_ptr<UIActivityIndicatorView> loadingIndicator;

    // Centres the spinner in the bounds.
    void layoutSubviews() override;
    // Dismisses the alert at once, as if button -1 were tapped.
    void dismiss();
};
