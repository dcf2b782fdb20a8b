/*
 * Shows a web page in a card that grows to the page's height. A load begins in one of the two load
 * methods, and the web view's callbacks drive the rest: the start shows the indicator, while the
 * finish or a failure builds the strip once, measures the page and tells the waiting block or the
 * delegate. bStart holds back measuring until a load has begun, and bFinish tells the page's own
 * redirects from later taps. Once the page has loaded, links leading out of the result page go to
 * the delegate.
 */
#include "Yovenaiphone/robot/YVQAWebView.h"

#include <cstdlib>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/robot/YVRobotLinks.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVRefreshIndicator.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/URLComponents.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"

namespace {
constexpr YVQACardView::SourceMark kWebMark{"kazel.png", "卡泽搜索", 8};
}

void YVQAWebView::build() {
    const CGRect f = frame();
    webView = std::make_shared<UIWebView>();
    // The height of 43 is provisional; setUpContent replaces it with the page's own.
    webView->setFrame(CGRectMake(0, 0, f.size.width, 43));
    webView->setBackgroundColor(UIColor::clearColor());
    webView->layer()->setCornerRadius(4);
    webView->setClipsToBounds(true);
    // The web view is made as high as its page, so scrolling is left to whatever contains the
    // card.
    webView->scrollView()->scrollEnabled = false;
    webView->setDelegate(self<YVQAWebView>());
    addSubview(webView);

    indicator =
        std::make_shared<YVRefreshIndicator>(CGRectMake((f.size.width - 30) / 2, (f.size.height - 30) / 2, 30, 30), 2);
    indicator->setHidden(true);
    addSubview(indicator);
    indicatorLabel = std::make_shared<UILabel>(
        CGRectMake((f.size.width - 60) / 2 + 5, indicator->frame().origin.y + 30 + 5, 60, 20));
    indicatorLabel->setText("加载中...");
    indicatorLabel->setFont(UIFont::systemFontOfSize(13));
    indicatorLabel->setTextColor(colorFromHexString("#999999"));
    indicatorLabel->setBackgroundColor(UIColor::clearColor());
    indicatorLabel->setHidden(true);
    addSubview(indicatorLabel);
}

// Both the finish and the failure callback come here, and a card can load more than once; the flag
// keeps a second strip from being built.
void YVQAWebView::viewLoad() {
    if (bViewLoad) return;
    bViewLoad = true;
    buildInfoView(&kWebMark, kArrowRight);
    if (bHiddenInfo) {
        CGRect i = infoView->frame();
        // The strip stays in place with no height, so setUpContent can treat it like any other and
        // adds 0 for it.
        i.size.height = 0;
        infoView->setFrame(i);
    }
    moreBtn->setFrame(CGRectMake(180, 9, 123, 20));
    moreBtn->setTitle(YVLocalizedString("更多搜索结果"), UIControlStateNormal);
    placeArrowAfterTitle(*moreBtn, moreBtn->frame().size.width - 9);
}

void YVQAWebView::startLoad(const std::optional<std::string>& url) {
    // Remembered before the request, because isInsideResultPage compares the navigation against
    // it. A null address is stored as well, but loads nothing, so no callback follows.
    originalURL = url;
    if (url) webView->loadRequest(NSURLRequest(*url));
}

void YVQAWebView::loadWebViewByUrlLoadedBlockFailedBlockUrl(LoadedBlock loaded, FailedBlock failed,
                                                            const std::optional<std::string>& url) {
    loaded_ = std::move(loaded);
    failed_ = std::move(failed);
    startLoad(url);
}

void YVQAWebView::loadWebViewByUrl(const std::optional<std::string>& url) {
    // Until the new load reports its start, setUpContent returns at once, so the check of the new
    // address does not resize the card to the old page.
    bStart = false;
    startLoad(url);
}

void YVQAWebView::setUpContent(bool report) {
    if (!bStart) return;
    // Text that is not a number, or an empty result, reads as 0, which leaves the card only as
    // high as its strip.
    const double h = std::strtod(webView->stringByEvaluatingJavaScriptFromString(kHeightScript).c_str(), nullptr);
    CGRect w = webView->frame();
    w.size.height = h;
    webView->setFrame(w);
    double footer = 0;
    // The strip does not exist before the first viewLoad. With it, a page of 500 and a strip of 38
    // put the strip at y 500 and make the card 538 high.
    if (infoView) {
        CGRect i = infoView->frame();
        i.origin.y = w.origin.y + h;
        infoView->setFrame(i);
        footer = i.size.height;
    }
    setHeight(h + footer);
    if (report) reportLaidOut();
}

// A waiting block takes the place of the delegate; the delegate hears of the layout only when no
// block is set.
void YVQAWebView::reportLaidOut() {
    if (loaded_) {
        loaded_(webView.get());
    } else if (auto d = delegate()) {
        d->updateViewLayoutByWebViewLoadedFlag(true);
    }
}

// The blocks serve one load. Once they are dropped, later layouts in the same card are reported to
// the delegate.
void YVQAWebView::emptyBlock() {
    loaded_ = nullptr;
    failed_ = nullptr;
}

void YVQAWebView::webViewDidStartLoad(UIWebView*) {
    indicator->startAnimating();
    indicator->setHidden(false);
    indicatorLabel->setHidden(false);
    bStart = true;
    // Cleared for navigation inside the card too, so redirects of the new page are followed and
    // not taken for taps.
    bFinish = false;
}

void YVQAWebView::webViewDidFinishLoad(UIWebView*) {
    indicator->stopAnimating();
    indicator->setHidden(true);
    indicatorLabel->setHidden(true);
    bFinish = true;
    // The strip must exist before measuring so that its height is counted, and the blocks are
    // dropped last because the report still needs them.
    viewLoad();
    setUpContent();
    reportLaidOut();
    emptyBlock();
}

void YVQAWebView::webViewDidFailLoadWithError(UIWebView*, const NSError&) {
    viewLoad();
    indicator->stopAnimating();
    indicator->setHidden(true);
    indicatorLabel->setHidden(true);
    bFinish = true;
    if (failed_) {
        // The load this card was asked for failed: the page is told so (it collapses the card),
        // never that the page was laid out.
        auto failed = std::move(failed_);
        // The failure block was moved out first, so clearing does not lose it. Clearing before the
        // call also means that a load started from within the block keeps its own new blocks.
        emptyBlock();
        setUpContent(false);
        failed(webView.get());
        return;
    }
    // Reached when no failure block is waiting, for instance when a later navigation fails; the
    // card is still fitted to what the web view holds.
    setUpContent();
    emptyBlock();
}

bool YVQAWebView::isInsideResultPage(const std::string& url) const {
    if (!originalURL) return false;
    auto original = yv::URLComponents::parse(*originalURL);
    auto target = yv::URLComponents::parse(url);
    if (!original || !target) return false;
    // Scheme, host and port must all match, so the same page under https instead of http counts as
    // outside.
    if (original->scheme != target->scheme || original->host != target->host || original->port != target->port)
        return false;
    // The result page itself (an anchor, another query) or a page below its path.
    const std::string& base = original->path;
    if (target->path == base) return true;
    // The closing slash keeps the match to whole path parts: for a base of "/s", "/s/2" is inside
    // but "/search" is not.
    const std::string folder = !base.empty() && base.back() == '/' ? base : base + "/";
    return target->path.compare(0, folder.size(), folder) == 0;
}

// The tests run from the most general permission to the narrowest: parts of a page, the blank
// page, web addresses, the result page, and last whether the page has finished.
bool YVQAWebView::webViewShouldStartLoadWithRequestNavigationType(UIWebView*, const NSURLRequest& request,
                                                                  UIWebViewNavigationType) {
    // An address that differs from its main document belongs to a frame inside the page, so it
    // loads without further checks.
    if (!request.mainDocumentURL.empty() && request.URL != request.mainDocumentURL) return true;
    if (request.URL == "about:blank") return true;
    // Only web addresses load in the card or go to the page; a phone number or another
    // application's link inside a search result opens nothing.
    if (!YVRobotIsWebAddress(request.URL)) return false;
    if (isInsideResultPage(request.URL)) {
        setUpContent();
        return true;
    }
    // After the page has finished, an outside address is taken for a tap: the delegate gets it and
    // the card keeps its page. Before that it is followed in the card, as with a redirect.
    if (bFinish) {
        if (auto d = delegate()) d->webViewClick(request.URL);
        return false;
    }
    setUpContent();
    return true;
}

// Passes searchURL, which is separate from the address loaded in the card.
void YVQAWebView::seeMore() {
    if (auto d = delegate()) d->webViewSeeMore(searchURL);
}
