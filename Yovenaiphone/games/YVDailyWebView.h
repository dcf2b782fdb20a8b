#pragma once
// One page of the daily magazine's article pager: a web view filling the page and a thin
// progress line along its top. The pager gives it its article's link (`request`) and asks it to
// load when the page comes on screen or next to it; a page that has finished loading is never
// loaded again, one that failed is loaded again the next time it is asked. Only http and https
// addresses load here (anything else is refused, not handed on). A load that fails says why over
// the page (yv::WebPageFailureView) until the next load starts. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/widgets/ChromeProgressBar.h"
#include "Yovenaiphone/widgets/YVWebPageFailureView.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWebView.h"
#include "platform/uikit/WebViewProgress.h"

class YVDailyWebView : public UIView, public UIWebViewDelegate, public yv::WebViewProgressDelegate {
public:
    static constexpr double kLoadTimeout = 10;
    static constexpr double kBarHeight = 4;

    // initWithFrame: — the web view at (0, 0, W, H), the line at (0, 0, W, 4) above it, and the
    // progress tracker between the web view and this page.
    static std::shared_ptr<YVDailyWebView> create(const CGRect& frame);
    explicit YVDailyWebView(const CGRect& frame);

    std::shared_ptr<UIWebView> webView;
    std::optional<std::string> request;
    std::shared_ptr<ChromeProgressBar> chromeBar;
    std::shared_ptr<yv::WebViewProgress> progressProxy;

    void setRequest(const std::optional<std::string>& link) { request = link; }
    // Starts loading the link (cached data when there is any, else the network; 10 seconds)
    // unless the page has finished loading; loading an unfinished page again restarts it.
    void loadRequest();
    bool finishLoading() const { return finishLoading_; }

    bool webViewShouldStartLoadWithRequestNavigationType(UIWebView* webView, const NSURLRequest& request,
                                                         UIWebViewNavigationType navigationType) override;
    void webViewDidStartLoad(UIWebView* webView) override;
    void webViewDidFinishLoad(UIWebView* webView) override;
    void webViewDidFailLoadWithError(UIWebView* webView, const NSError& error) override;
    void webViewProgressUpdateProgress(yv::WebViewProgress* webViewProgress, float progress) override;
    // The failure view's label (null until the first failure without a page).
    const std::shared_ptr<UILabel>& failureLabel() const { return failure_.label(); }

private:
    bool finishLoading_ = false;
    yv::WebPageFailureView failure_;
};
