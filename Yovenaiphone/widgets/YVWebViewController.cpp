/*
 * Runs a screen around one web view. viewDidLoad builds the bar, the web view and the progress
 * line, starts the load of url, and puts the progress tracker between the web view and the screen.
 * From then on the web view's calls arrive through the tracker: each navigation is let in, handed
 * to the system or dropped by its scheme, progress goes to the line, and failures go to the
 * failure view until the next load starts.
 */
#include "Yovenaiphone/widgets/YVWebViewController.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/URLComponents.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

namespace {

// The scheme of an address in lower case ("tel" of "tel:10086"), or nothing when it has none.
std::string schemeOf(const std::string& url) {
    // Only the text before the first colon counts, and it must start with a letter.
    // "localhost/a:1" has no scheme, because the slash is not allowed in one, while
    // "localhost:8080" gives "localhost".
    const size_t colon = url.find(':');
    if (colon == 0 || colon == std::string::npos) return {};
    for (size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(i > 0 && other)) return {};
    }
    return yv::Text::toLower(url.substr(0, colon));
}

void setNetworkActivityIndicatorVisible(bool visible) {
    UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(visible);
}
}  // namespace

void YVWebViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    const double barHeight = YVTopBarHeight();
    const CGRect frame = root->frame();

    navigationBar_ = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, frame.size.width, barHeight));
    navigationBar_->setDelegate(self<YVWebViewController>());
    root->addSubview(navigationBar_);

    // With a bar of 64 in a 480-high screen the web view starts at 65 and is 415 high, leaving a
    // gap of one point under the bar.
    webView =
        std::make_shared<UIWebView>(CGRectMake(0, barHeight + 1, frame.size.width, frame.size.height - barHeight - 1));
    webView->setDelegate(self<YVWebViewController>());
    root->addSubview(webView);

    NSURLRequest request(url.value_or(""));
    if (!title().empty()) navigationBar_->setTitle(title());
    webView->loadRequest(request);

    // Added after the web view so that it is drawn over it. With a bar of 64 the line covers 64 to
    // 68: the gap and the web view's top 3 points.
    chromeBar =
        std::make_shared<ChromeProgressBar>(CGRectMake(0, barHeight, root->bounds().size.width, kProgressLineHeight));
    root->addSubview(chromeBar);

    progressProxy = std::make_shared<yv::WebViewProgress>();
    // The tracker takes the screen's place as the web view's delegate; the two calls below make
    // the screen the receiver of both the passed-on calls and the progress.
    webView->setDelegate(progressProxy);
    progressProxy->setWebViewProxyDelegate(self<YVWebViewController>());
    progressProxy->setProgressDelegate(self<YVWebViewController>());

    // From 7.0 on, a screen's content begins behind the status bar, which is 20 high, so the
    // buttons sit 20 lower.
    const double buttonY = YVSystemVersionAtLeast7() ? 27 : 7;
    closeBtn_ = yv::barTextButton(YVLocalizedString("关闭"), CGRectMake(265, buttonY, 46, 30));
    closeBtn_->addTarget(self<YVWebViewController>(), &YVWebViewController::closeBtnClick, UIControlEventTouchUpInside);
    navigationBar_->addSubview(closeBtn_);

    auto back = yv::barTextButton("返回", CGRectMake(2, buttonY, 62, 30));
    back->setImage(UIImage::imageNamed("navLeft.png"), UIControlStateNormal);
    back->setTitleEdgeInsets(UIEdgeInsetsMake(0, 5, 0, 0));
    back->addTarget(self<YVWebViewController>(), &YVWebViewController::backBtnClick, UIControlEventTouchUpInside);
    navigationBar_->addSubview(back);
}

void YVWebViewController::backBtnClick() {
    if (webView && webView->canGoBack()) {
        webView->goBack();
        return;
    }
    // Detached before the pop, so a load still running no longer reports to a screen that is
    // leaving. Its end would not be heard either, hence the indicator is switched off by hand.
    if (webView) webView->setDelegate(nullptr);
    setNetworkActivityIndicatorVisible(false);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void YVWebViewController::closeBtnClick() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

bool YVWebViewController::webViewShouldStartLoadWithRequestNavigationType(UIWebView*, const NSURLRequest& request,
                                                                          UIWebViewNavigationType) {
    const std::string scheme = schemeOf(request.URL);
    // An http address that cannot be parsed is not loaded here; it falls through to openURL below.
    if ((scheme == "http" || scheme == "https") && yv::URLComponents::parse(request.URL)) return true;
    // What the web view makes itself (a data: frame, an empty about:blank frame) loads inside.
    if (scheme != "http" && scheme != "https" && UIWebView::loadsItself(request.URL)) return true;
    // Pages of other schemes are not run inside the application; the system decides who opens
    // them (a telephone number, another application, nobody).
    if (!scheme.empty()) UIApplication::sharedApplication()->openURL(request.URL);
    // Reached for all that the web view must not load, including an address without a scheme,
    // which is dropped without being opened.
    return false;
}

void YVWebViewController::webViewDidStartLoad(UIWebView*) { failure_.hide(); }

void YVWebViewController::webViewDidFailLoadWithError(UIWebView* page, const NSError& error) {
    // The line is created after the load is requested, so the test covers a failure reported
    // before it exists.
    if (chromeBar) chromeBar->loadDidFail(error);
    if (webView && page == webView.get())
        if (auto root = view()) failure_.show(*root, *webView, error);
}

void YVWebViewController::webViewProgressUpdateProgress(yv::WebViewProgress*, float progress) {
    if (chromeBar) chromeBar->followLoadProgress(progress);
}
