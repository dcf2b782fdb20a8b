#pragma once
// The web card: a search result page of the robot. It keeps both completion callbacks of a load
// until the load ends; when the page is laid out it calls the loaded callback (without one it
// tells the delegate updateViewLayoutByWebViewLoadedFlag(true)); a failed load is laid out the
// same way and the failure callback is released unused. "查看更多" sends webViewSeeMore with
// searchURL; a followed link sends webViewClick.
//
// Least form: the card shows the page's address as a line instead of the page; the layout is
// reported on the next turn of the main queue.
#include <functional>

#include "Yovenaiphone/robot/YVQACardView.h"

class YVQAWebView : public YVQACardView {
public:
    using YVQACardView::YVQACardView;
    using LoadedBlock = std::function<void(UIView* webView)>;
    using FailedBlock = std::function<void()>;

    void setSearchURL(const std::optional<std::string>& url) { searchURL = url; }
    void setBHiddenInfo(bool hidden) { bHiddenInfo = hidden; }
    void loadWebViewByUrlLoadedBlockFailedBlockUrl(LoadedBlock loaded, FailedBlock failed,
                                                   const std::optional<std::string>& url);

    std::optional<std::string> searchURL;
    std::optional<std::string> url;
    bool bHiddenInfo = false;

protected:
    void rowClicked(size_t index) override;
    void seeMoreClicked() override;

private:
    void pageLaidOut();
    LoadedBlock loaded_;
    FailedBlock failed_;
};
