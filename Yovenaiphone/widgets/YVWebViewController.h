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
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/widgets/ChromeProgressBar.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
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
    // The line drops to 0 at once and keeps its visibility; no message shows.
    void webViewDidFailLoadWithError(UIWebView* webView, const NSError& error) override;
    // The tracker's progress.
    void webViewProgressUpdateProgress(yv::WebViewProgress* webViewProgress, float progress) override;

    std::shared_ptr<YVNavigationBar> navigationBar() const { return navigationBar_; }
    std::shared_ptr<UIButton> closeBtn() const { return closeBtn_; }

protected:
    std::shared_ptr<YVNavigationBar> navigationBar_;
    std::shared_ptr<UIButton> closeBtn_;
};
