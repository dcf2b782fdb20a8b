#include "tests/platform/uikit/WebViewTestSupport.h"

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

namespace webtest {
namespace {
const bool kWebViewResets = [] {
    testenv::addPerTestReset([] { UIApplication::resetForTesting(); });
    return true;
}();

const char* typeName(UIWebViewNavigationType t) {
    switch (t) {
        case UIWebViewNavigationType::LinkClicked:
            return "link";
        case UIWebViewNavigationType::BackForward:
            return "back";
        case UIWebViewNavigationType::Reload:
            return "reload";
        case UIWebViewNavigationType::FormSubmitted:
            return "form";
        default:
            return "other";
    }
}
}  // namespace

bool RecordingDelegate::webViewShouldStartLoadWithRequestNavigationType(UIWebView*, const NSURLRequest& request,
                                                                        UIWebViewNavigationType type) {
    std::string line = std::string("should ") + typeName(type) + " " + shortURL(request.URL);
    if (request.mainDocumentURL != request.URL) line += " frame";
    log.push_back(line);
    asked.push_back(request);
    return !decide || decide(request);
}

std::string RecordingDelegate::shortURL(const std::string& url) const {
    return url.rfind(base_, 0) == 0 ? url.substr(base_.size()) : url;
}

WebFixture::WebFixture(double height) {
    window = testenv::keyWindow();
    web = std::make_shared<UIWebView>(CGRectMake(0, 0, 320, height));
    window->addSubview(web);
    delegate = std::make_shared<RecordingDelegate>(server.baseURL());
    web->setDelegate(delegate);
}

void WebFixture::settle() {
    testenv::settle(0, [&] { return !web->isLoading(); });
    yv::RunLoop::main().runUntilIdle();
    window->layoutIfNeeded();
}

void WebFixture::load(const std::string& path) {
    web->loadRequest(NSURLRequest(server.url(path)));
    settle();
}

bool WebFixture::tapLink(const std::string& href) {
    window->layoutIfNeeded();
    for (const auto& [url, frame] : web->linkFrames())
        if (url == href) {
            CGRect inWindow = web->convertRectToView(frame, nullptr);
            yv::UITouchSimulation::tap({CGRectGetMidX(inWindow), CGRectGetMidY(inWindow)});
            settle();
            return true;
        }
    return false;
}

std::vector<std::string> WebFixture::paths() const {
    std::vector<std::string> out;
    for (const auto& r : server.requests()) out.push_back(r.path);
    return out;
}

}  // namespace webtest
