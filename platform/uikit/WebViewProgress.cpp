/*
 * Stands between a web view and its delegate, relaying the delegate calls and turning load
 * estimates into progress that does not fall back until the next 0. Relaying leaves the progress
 * untouched; only the estimates and a reset change it.
 */
#include "platform/uikit/WebViewProgress.h"

#include <algorithm>

namespace yv {

bool WebViewProgress::webViewShouldStartLoadWithRequestNavigationType(UIWebView* webView, const NSURLRequest& request,
                                                                      UIWebViewNavigationType navigationType) {
    // Holds the tracker for the length of the call, in case the delegate lets go of it meanwhile.
    auto keep = self<WebViewProgress>();
    if (auto d = webViewProxyDelegate())
        return d->webViewShouldStartLoadWithRequestNavigationType(webView, request, navigationType);
    return true;
}

void WebViewProgress::webViewDidStartLoad(UIWebView* webView) {
    auto keep = self<WebViewProgress>();
    if (auto d = webViewProxyDelegate()) d->webViewDidStartLoad(webView);
}

void WebViewProgress::webViewDidFinishLoad(UIWebView* webView) {
    auto keep = self<WebViewProgress>();
    if (auto d = webViewProxyDelegate()) d->webViewDidFinishLoad(webView);
}

void WebViewProgress::webViewDidFailLoadWithError(UIWebView* webView, const NSError& error) {
    auto keep = self<WebViewProgress>();
    if (auto d = webViewProxyDelegate()) d->webViewDidFailLoadWithError(webView, error);
}

// The web view reports 0 at a page's start and 1 at its end, its own estimate in between;
// the values passed on never go back within one load.
void WebViewProgress::webViewLoadProgressDidChange(UIWebView*, double fraction) {
    auto keep = self<WebViewProgress>();
    if (fraction <= 0) {
        progress_ = 0;
        report(0);
    } else if (fraction >= 1) {
        progress_ = 1;
        report(1);
    } else if (auto value = static_cast<float>(fraction); value > progress_ && progress_ < 1) {
        // Estimates of 0.3, 0.2 and 0.5 report 0.3 and 0.5. After 1, estimates in between are
        // dropped until a 0 starts over. The value is stored first, so a delegate reading
        // progress() sees the new one.
        progress_ = value;
        report(progress_);
    }
}

void WebViewProgress::report(float value) {
    if (auto d = progressDelegate()) d->webViewProgressUpdateProgress(this, value);
}

}  // namespace yv
