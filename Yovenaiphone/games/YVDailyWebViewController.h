#pragma once
// The daily magazine's article pager ("悠维日刊"): the articles of one issue side by side in a
// horizontally paged scroll view, one web page (YVDailyWebView) per article, starting at the
// article tapped in the list. The page on screen and its two neighbours load; the others wait
// until they become neighbours, and a page that has finished loading is never loaded again or
// unloaded. The bar's share button shares the article on screen through the share panel.
// Bouncing beyond the first or the last page shows the label over "到头了" / "到底了".
//
// The opener (the daily list) makes it with the plain constructor, hides the bottom bar, gives
// it the issue (setDictionary) and the tapped article (setIndex) before its view loads, and
// pushes it. The index is kept within the articles, and an article without a title
// shares an empty description. Page views of today's issue (its label is today's "MM.dd") are
// reported per article to the usage statistics. Main thread only.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "Yovenaiphone/widgets/YVImageButton.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/JSONHolder.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWebView.h"

class YVDailyWebView;
class UILabel;
struct NSNotification;

class YVDailyWebViewController : public UIViewController,
                                 public UIWebViewDelegate,
                                 public UIScrollViewDelegate,
                                 public UINavigationBarDelegate {
public:
    static constexpr const char* kTitle = "悠维日刊";
    static constexpr const char* kPageName = "PageDailyDetail";
    static constexpr const char* kBackToRootNotification = "GotoAcrosticVCFromShare";
    static constexpr double kEndLabelSize = 60;

    YVDailyWebViewController() = default;
    ~YVDailyWebViewController() override;

    // The issue: "uri" = the articles' links, "title" = their titles in the same order, "time" =
    // a list whose first entry is the label (its name, else its date as "MM.dd").
    void setDictionary(const nlohmann::json& dictionary);
    // The article shown first (0-based).
    void setIndex(int64_t index) { index_ = static_cast<int32_t>(index); }

    const nlohmann::json& dictionary() const { return *dictionary_; }
    int32_t index() const { return index_; }
    const std::string& date() const { return date_; }
    const std::vector<std::string>& urlArr() const { return urlArr_; }
    const std::vector<std::string>& titleArr() const { return titleArr_; }
    const std::vector<std::shared_ptr<YVDailyWebView>>& webViewArr() const { return webViewArr_; }
    std::shared_ptr<UIScrollView> scrollView() const { return scrollView_; }
    std::shared_ptr<YVNavigationBar> navigationBar() const { return navigationBar_; }
    std::shared_ptr<YVImageButton> shareBtn() const { return shareBtn_; }
    // The "到头了" and "到底了" labels behind the pager.
    std::shared_ptr<UILabel> headLabel() const { return headLabel_; }
    std::shared_ptr<UILabel> endLabel() const { return endLabel_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Loads the page on screen and its neighbours, and reports the page for today's issue.
    void startRequest();
    // Shares the article on screen.
    void shareBtnClick();
    // Pops to the navigation root without animation ("GotoAcrosticVCFromShare").
    void popBackToRootViewController(const NSNotification& note);

    // The page nearest to the resting offset (a half page rounding up) becomes the index.
    void scrollViewDidEndDecelerating(UIScrollView* scrollView) override;
    bool navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;

private:
    // The index kept within the articles (0 without any).
    void clampIndex();
    std::string titleAt(int32_t i) const;

    yv::JSONHolder dictionary_;
    int32_t index_ = 0;
    int32_t lastIndex_ = -1;
    std::string date_;
    std::vector<std::string> urlArr_;
    std::vector<std::string> titleArr_;
    std::vector<std::shared_ptr<YVDailyWebView>> webViewArr_;
    std::shared_ptr<UIScrollView> scrollView_;
    std::shared_ptr<YVNavigationBar> navigationBar_;
    std::shared_ptr<YVImageButton> shareBtn_;
    std::shared_ptr<UILabel> headLabel_;
    std::shared_ptr<UILabel> endLabel_;
};
