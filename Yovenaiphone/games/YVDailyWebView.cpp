/*
 * Shows one article in a web view with a progress bar over its top edge. The web view reports to a
 * progress tracker, which passes the load events on to this page and sends it the progress for the
 * bar. Pages come from create(), which connects the three, and need their request set before
 * loadRequest().
 */
#include "Yovenaiphone/games/YVDailyWebView.h"

#include "Yovenaiphone/robot/YVRobotLinks.h"
#include "platform/net/NSURLRequest.h"

YVDailyWebView::YVDailyWebView(const CGRect& frame) : UIView(frame) {
    const CGSize size = frame.size;
    webView = std::make_shared<UIWebView>(CGRectMake(0, 0, size.width, size.height));
    addSubview(webView);
    chromeBar = std::make_shared<ChromeProgressBar>(CGRectMake(0, 0, size.width, kBarHeight));
    addSubview(chromeBar);
    progressProxy = std::make_shared<yv::WebViewProgress>();
}

std::shared_ptr<YVDailyWebView> YVDailyWebView::create(const CGRect& frame) {
    auto page = std::make_shared<YVDailyWebView>(frame);
    // The tracker holds both delegates weakly, so they are set once the page is owned.
    page->webView->setDelegate(page->progressProxy);
    // Without this link the load callbacks below would not arrive, as the web view's own delegate
    // is the tracker.
    page->progressProxy->setWebViewProxyDelegate(page);
    page->progressProxy->setProgressDelegate(page);
    return page;
}

void YVDailyWebView::loadRequest() {
    // A finished load turns later calls into no-ops; a failed one leaves the flag alone, so
    // calling again retries.
    if (finishLoading_ || !webView) return;
    NSURLRequest load(request.value_or(""), kLoadTimeout);
    // A cached answer is used whatever its age; the network is asked only when there is none.
    load.cachePolicy = NSURLRequestCachePolicy::ReturnCacheDataElseLoad;
    webView->loadRequest(load);
}

bool YVDailyWebView::webViewShouldStartLoadWithRequestNavigationType(UIWebView*, const NSURLRequest& load,
                                                                     UIWebViewNavigationType) {
    // Article links come from the service's answers: nothing but web pages runs in the pager.
    return YVRobotIsWebAddress(load.URL);
}

void YVDailyWebView::webViewDidStartLoad(UIWebView*) { failure_.hide(); }

void YVDailyWebView::webViewDidFinishLoad(UIWebView*) { finishLoading_ = true; }

void YVDailyWebView::webViewDidFailLoadWithError(UIWebView* page, const NSError& error) {
    if (chromeBar) chromeBar->loadDidFail(error);
    if (webView && page == webView.get()) failure_.show(*this, *webView, error);
}

void YVDailyWebView::webViewProgressUpdateProgress(yv::WebViewProgress*, float progress) {
    if (chromeBar) chromeBar->followLoadProgress(progress);
}
