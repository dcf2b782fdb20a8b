#pragma once
// The web-results card: the robot's result page in an embedded web view that does not scroll,
// sized to the page body's height once loaded, a spinner and "加载中..." while loading, and
// below it the footer "卡泽搜索" / "更多搜索结果" (no height when `bHiddenInfo`), built once when
// the first load ends. The page hands over the search link and the footer flag, then asks for
// the load with two callbacks, which the card holds until that load ends:
// - a finished load measures the page (web view = body height, footer under it, card = body +
//   footer), calls the loaded callback (or, without one, the page's
//   updateViewLayoutByWebViewLoadedFlag(true)) and drops both callbacks;
// - a failed load calls the failure callback (the page collapses the card) and drops both;
//   without callbacks (a later load) it measures and reports as a finish does.
// Navigation: frames and "about:blank" load; a main-document address with the result page's
// scheme, host, port and a path under the result page's path loads in the card (and is
// measured); before the first finish other http(s) addresses (redirects) load too; after it
// they are refused and handed to the page's webViewClick. Addresses of any other scheme never
// load and are never handed on. "更多搜索结果" calls webViewSeeMore with the search link. The
// card sends no report.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/robot/YVQACardView.h"
#include "platform/uikit/UIWebView.h"

class YVRefreshIndicator;

class YVQAWebView : public YVQACardView, public UIWebViewDelegate {
public:
    using LoadedBlock = std::function<void(UIView* webView)>;
    using FailedBlock = std::function<void(UIView* webView)>;
    static constexpr const char* kHeightScript = "document.body.offsetHeight;";

    using YVQACardView::YVQACardView;
    void build() override;

    std::optional<std::string> searchURL;
    // The answer's vertical result id, which the page's usage reports of the card's taps name.
    std::optional<std::string> vrID;
    bool bHiddenInfo = false;
    bool firstLoad = false;
    std::shared_ptr<UIWebView> webView;
    std::optional<std::string> storeHyperLinkTargetBlank;
    std::optional<std::string> originalURL;
    bool bFinish = false;
    bool bStart = false;
    std::shared_ptr<YVRefreshIndicator> indicator;
    std::shared_ptr<UILabel> indicatorLabel;
    std::vector<uint8_t> receivedData;
    bool bViewLoad = false;

    void setSearchURL(const std::optional<std::string>& url) { searchURL = url; }
    void setBHiddenInfo(bool hidden) { bHiddenInfo = hidden; }
    void loadWebViewByUrlLoadedBlockFailedBlockUrl(LoadedBlock loaded, FailedBlock failed,
                                                   const std::optional<std::string>& url);
    // A load without callbacks.
    void loadWebViewByUrl(const std::optional<std::string>& url);
    void seeMore() override;

    void webViewDidStartLoad(UIWebView* webView) override;
    void webViewDidFinishLoad(UIWebView* webView) override;
    void webViewDidFailLoadWithError(UIWebView* webView, const NSError& error) override;
    bool webViewShouldStartLoadWithRequestNavigationType(UIWebView* webView, const NSURLRequest& request,
                                                         UIWebViewNavigationType navigationType) override;

private:
    // Builds the footer strip once.
    void viewLoad();
    // Sizes the web view, footer and card to the page body; reports when `report` is set.
    void setUpContent(bool report = true);
    void reportLaidOut();
    void emptyBlock();
    bool isInsideResultPage(const std::string& url) const;
    void startLoad(const std::optional<std::string>& url);
    LoadedBlock loaded_;
    FailedBlock failed_;
};
