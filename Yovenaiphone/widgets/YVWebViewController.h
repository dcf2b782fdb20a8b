#pragma once
// The screen that shows one web page inside the application: its own bar with "返回" (back in
// the page's history, then out of the screen) and "关闭" (out of the screen at once), the page
// in a web view under the bar, and a thin blue progress line over the web view's top edge
// that fades in when a load starts, follows it, and fades out once it is complete.
//
// Callers make it with the plain constructor, set `url` (and `title`, shown on the bar clipped
// to 10 characters) and push it. The page loads once, when the view loads; links, redirects and
// frames load inside the screen. Only http, https and what the web view makes itself (data:
// pages and frames, about:blank) load here: any other address (a phone number, another
// application's scheme) is handed to the system's openURL instead.
//
// The screen hears the web view through the load-progress tracker, which passes every web-view
// call on to it; subclasses may override those calls and extend viewDidLoad (base first).
//
// A load that fails says why, in Chinese (yv::WebPageFailureView): in a failure view over the web
// view when no page is shown, else in a toast over the page that stays. The failure view goes
// when the next load starts.
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/widgets/ChromeProgressBar.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "Yovenaiphone/widgets/YVWebPageFailureView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWebView.h"
#include "platform/uikit/WebViewProgress.h"

class YVWebViewController : public UIViewController,
                            public UIWebViewDelegate,
                            public UINavigationBarDelegate,
                            public yv::WebViewProgressDelegate {
public:
    static constexpr double kProgressFadeDuration = ChromeProgressBar::kFadeDuration;
    static constexpr double kProgressLineHeight = 4;

    std::optional<std::string> url;
    std::shared_ptr<UIWebView> webView;
    std::shared_ptr<yv::WebViewProgress> progressProxy;
    std::shared_ptr<ChromeProgressBar> chromeBar;

    void viewDidLoad() override;
    void didReceiveMemoryWarning() override { UIViewController::didReceiveMemoryWarning(); }

    // Back one page when the page history allows it; otherwise leaves the screen (animated),
    // its web view no longer reporting and the network activity indicator hidden.
    void backBtnClick();
    // Leaves the screen, animated, whatever the page history holds.
    void closeBtnClick();

    // UIWebViewDelegate (through the tracker).
    bool webViewShouldStartLoadWithRequestNavigationType(UIWebView* webView, const NSURLRequest& request,
                                                         UIWebViewNavigationType navigationType) override;
    // The failure view goes.
    void webViewDidStartLoad(UIWebView* webView) override;
    // The line drops to 0 at once and keeps its visibility; the failure shows (see above).
    void webViewDidFailLoadWithError(UIWebView* webView, const NSError& error) override;
    // The tracker's progress.
    void webViewProgressUpdateProgress(yv::WebViewProgress* webViewProgress, float progress) override;

    std::shared_ptr<YVNavigationBar> navigationBar() const { return navigationBar_; }
    std::shared_ptr<UIButton> closeBtn() const { return closeBtn_; }
    // The failure view's label (null until the first failure without a page).
    std::shared_ptr<UILabel> failureLabel() const { return failure_.label(); }

protected:
    std::shared_ptr<YVNavigationBar> navigationBar_;
    std::shared_ptr<UIButton> closeBtn_;

private:
    yv::WebPageFailureView failure_;
};
