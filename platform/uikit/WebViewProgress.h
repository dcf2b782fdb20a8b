#pragma once
// The load-progress tracker of the web screens. Made the web view's delegate, it passes every
// web-view delegate call on to webViewProxyDelegate (whose answer decides the should-start
// question; yes without one) and tells progressDelegate how far the page has come: exactly 0
// when a page starts loading, growing values while its parts arrive (never smaller than the
// last one), exactly 1 when the page is complete. A failed load reports no 1; the next load
// starts again at 0. Both delegates are held weakly. Main thread only.
#include <memory>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/UIWebView.h"

namespace yv {

class WebViewProgress;

class WebViewProgressDelegate {
public:
    virtual ~WebViewProgressDelegate() = default;
    virtual void webViewProgressUpdateProgress(WebViewProgress* webViewProgress, float progress) = 0;
};

class WebViewProgress : public NSObject, public UIWebViewDelegate, public UIWebViewLoadProgressObserver {
public:
    std::shared_ptr<UIWebViewDelegate> webViewProxyDelegate() const { return proxy_.lock(); }
    void setWebViewProxyDelegate(const std::shared_ptr<UIWebViewDelegate>& d) { proxy_ = d; }
    std::shared_ptr<WebViewProgressDelegate> progressDelegate() const { return progressDelegate_.lock(); }
    void setProgressDelegate(const std::shared_ptr<WebViewProgressDelegate>& d) { progressDelegate_ = d; }

    float progress() const { return progress_; }
    // Back to 0 without telling anybody.
    void reset() { progress_ = 0; }

    bool webViewShouldStartLoadWithRequestNavigationType(UIWebView* webView, const NSURLRequest& request,
                                                         UIWebViewNavigationType navigationType) override;
    void webViewDidStartLoad(UIWebView* webView) override;
    void webViewDidFinishLoad(UIWebView* webView) override;
    void webViewDidFailLoadWithError(UIWebView* webView, const NSError& error) override;
    void webViewLoadProgressDidChange(UIWebView* webView, double fraction) override;

private:
    void report(float value);

    std::weak_ptr<UIWebViewDelegate> proxy_;
    std::weak_ptr<WebViewProgressDelegate> progressDelegate_;
    float progress_ = 0;
};

}  // namespace yv
