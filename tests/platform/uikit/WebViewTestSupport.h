#pragma once
// Shared pieces of the web view suites: a delegate that writes what it hears into a log, a
// web view in a key window, and waiting for loads on the loopback server.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/UIWebView.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TestServer.h"

namespace webtest {

// Log lines: "should <link|other|back|reload> <address>[ frame]", "start", "finish",
// "fail <domain> <code>". Addresses of the server are written as their path.
class RecordingDelegate : public NSObject, public UIWebViewDelegate {
public:
    explicit RecordingDelegate(std::string base) : base_(std::move(base)) {}
    std::vector<std::string> log;
    std::vector<NSURLRequest> asked;
    // Answers the should-start question (yes when unset).
    std::function<bool(const NSURLRequest&)> decide;

    bool webViewShouldStartLoadWithRequestNavigationType(UIWebView* webView, const NSURLRequest& request,
                                                         UIWebViewNavigationType type) override;
    void webViewDidStartLoad(UIWebView*) override { log.push_back("start"); }
    void webViewDidFinishLoad(UIWebView*) override { log.push_back("finish"); }
    void webViewDidFailLoadWithError(UIWebView*, const NSError& error) override {
        log.push_back("fail " + error.domain + " " + std::to_string(error.code));
    }
    std::string shortURL(const std::string& url) const;

private:
    std::string base_;
};

struct WebFixture {
    testenv::TestServer server;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIWebView> web;
    std::shared_ptr<RecordingDelegate> delegate;

    // A 320 × `height` web view at the top of a key window, with the recording delegate.
    explicit WebFixture(double height = 480);
    // Runs the main queue until the web view has nothing in progress.
    void settle();
    void load(const std::string& path);
    // Taps the first link to `href` (an address as the page resolves it); false when absent.
    bool tapLink(const std::string& href);
    // The paths the server received, in order.
    std::vector<std::string> paths() const;
};

}  // namespace webtest
