#pragma once
// The answer page: the answer robot's reply to one question. Its opener sets the question (and
// maybe a leave warning) and pushes it. The view is a bar ("查找答案", back word "首页", or
// "返回" with a leave warning, and a search button), a scroll view with the title card and one
// card per section of the answer, and a bottom ask bar that an answer may ask for.
//
// Asking: the location manager is asked for one fix (at most kLocationTimeout seconds); the
// "say" request goes with the fix, or without one when there is none; the first answer of the
// request is dispatched into cards (see modelDidFinishLoadWithResult and YVRobotCardKinds.h), a later one
// or one of a replaced request is ignored. The question equal to the configured robot debug access code
// turns the developer panel and the process-wide debug mode on instead of asking.
//
// Stacking: every card sits 10 points below the one above it, in one fixed order (cardsInOrder)
// used both when the answer is dispatched and whenever a card changes height, so cards never
// trade places or overlap. The order is the re-stacking order of the page's design, which is
// what stays on screen once the cards have laid themselves out: the nearby places come before
// the world records, the poems and the encyclopedia, and a weighted encyclopedia entry after
// the recommended questions. The scroll content ends 10 points below the last card (plus the
// bar's 50 when the bar is shown).
//
// The page is the delegate of every card (YVQACardDelegate) and answers their taps (usage
// reports "report" with "type" "say"; web pages only for http and https; dialling only with a
// number of digits, "+", "-", "#" and blanks).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/robot/YVQACardDelegate.h"
#include "Yovenaiphone/services/YVLocationManager.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"

class YVNavigationBar;
class YVQAProvider;
class YVQANewContainerObject;
class YVQAReplyObject;
class YVQATitleView;
class YVRiddleView;
class YVQAPhoneView;
class YVChengyuView;
class YVWorldTopView;
class YVQAPoemView;
class YVQABaikeView;
class YVTravelView;
class YVQANearlyView;
class YVQAWebView;
class YVQARecommendView;
class YVEmptyMoreView;
class YVQAEmptyView;
class YVIdiom;
class YVVerseObject;
class UIButton;

class YVNewQAViewController : public UIViewController,
                              public TMDataProviderDelegate,
                              public YVLocationManagerDelegate,
                              public UIScrollViewDelegate,
                              public UINavigationBarDelegate,
                              public UIAlertViewDelegate,
                              public YVQACardDelegate {
public:
    using OptionalText = std::optional<std::string>;

    static constexpr const char* kExpandNotification = "tableViewCellExpandNotification";
    static constexpr const char* kShrinkNotification = "tableViewCellshrinkNotification";
    static constexpr const char* kDebugModeTitle = "恭喜你已经开启了调试模式！app关闭后自动退出调试模式";
    static constexpr const char* kLoadingText = "寻找答案中...";
    static constexpr const char* kStatisticsPage = "SearchResultViewController";
    // How long the page waits for a location fix before it asks without one.
    static constexpr double kLocationTimeout = 5.0;
    static constexpr int64_t kSearchAlertTag = 999;
    static constexpr int64_t kAskAlertTag = 998;
    static constexpr double kBarHeight = 50;

    YVNewQAViewController();
    ~YVNewQAViewController() override;

    // ---- set by the opener before the view loads ----
    std::string QString;
    OptionalText coverString;  // the leave warning
    void setQString(const std::string& q) { QString = q; }
    void setCoverString(const OptionalText& warning) { coverString = warning; }

    // The process-wide debug mode (until the process ends).
    static bool debugMode();
    static void resetDebugModeForTesting();

    // ---- state ----
    OptionalText ridText;  // the handled answer's result debug field
    std::string rid() const override { return ridText.value_or(""); }
    bool bNavtoBack = false;
    bool bNavbarSearch = false;
    bool loaded = false;
    double ctlOffset = 0;
    std::shared_ptr<YVQAProvider> qaProvider;
    std::shared_ptr<YVQANewContainerObject> container;
    std::shared_ptr<YVNavigationBar> navigationBar;
    std::shared_ptr<UIScrollView> m_scrollView;
    std::shared_ptr<YVQATitleView> titleView;
    std::shared_ptr<UIView> bottomView;
    std::shared_ptr<UIButton> askButton;
    CGRect bottomBarTopFrame{}, bottomBarBottomFrame{};
    double contentOffsetY = 0, oldContentOffsetY = 0, newContentOffsetY = 0;
    std::string debugTimerString;
    double positionStart = 0, reqStart = 0, webViewStart = 0;

    // ---- cards (made by the dispatch) ----
    std::shared_ptr<YVRiddleView> riddleView;
    std::shared_ptr<YVQAPhoneView> phoneView;
    std::shared_ptr<YVChengyuView> idiomView;
    std::shared_ptr<YVWorldTopView> worldTopView;
    std::shared_ptr<YVQAPoemView> poemView;
    std::shared_ptr<YVQABaikeView> baikeView;                // the last encyclopedia card made
    std::vector<std::shared_ptr<YVQABaikeView>> baikeViews;  // every encyclopedia card, in order made
    std::shared_ptr<YVTravelView> qaTravelView;
    std::shared_ptr<YVQANearlyView> nearlyView;
    std::shared_ptr<YVQAWebView> qaWebView;
    std::shared_ptr<YVQARecommendView> recommendView;
    std::shared_ptr<YVEmptyMoreView> qaEmptyMoreView;
    std::shared_ptr<YVQAEmptyView> emptyView;
    OptionalText vrID, tripFrom, tripTo, tel;
    std::vector<std::shared_ptr<YVIdiom>> idiomsArray;
    std::vector<std::shared_ptr<YVVerseObject>> poemsArray;

    // ---- view ----
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void loadTitleView();
    void updateTitleViewWithTitleString(const std::string& title);
    void getQAAnswer();
    void clearView();

    // ---- request ----
    // The dispatch. A refused answer (status not 0) and an answer of another class both end in
    // the toast of the service's message or "服务器数据错误" and the usage event "noresult".
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;
    void onUpdateFinished(const OptionalText& text);

    // ---- dispatch and stacking ----
    bool recommendFooterCheck() const;
    // Places a card the dispatch made where the one stacking order puts it.
    void placeCard(UIView& card);
    // Loads the web results card's page, after the dispatch, on the main queue.
    void loadWebResults(const OptionalText& url);
    void loadRecommendView(bool footer);
    void loadEmptyMoreView();
    void loadEmptyView();
    void showBottomBar();
    bool bottomBarShown() const;
    void subViewLayout();
    void subViewLayoutByWebViewLoadFailed();
    void updateViewLayout() override;
    void updateViewLayoutByWebViewLoadedFlag(bool loaded) override;
    void nearlyViewCellExpanded();
    void nearlyViewCellShrink();
    // Every card the page holds, top to bottom, in the one stacking order.
    std::vector<UIView*> cardsInOrder() const;

    // ---- navigation ----
    bool navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) override;
    void titleClick() override;
    void onNaviSearchBtnClicked(UIButton* sender);
    void ask(UIButton* sender) override;

    // ---- the bar's slide ----
    void scrollViewWillBeginDragging(UIScrollView* scrollView) override;
    void scrollViewDidScroll(UIScrollView* scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(UIScrollView* scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(UIScrollView* scrollView) override;
    bool scrollToBottom(UIScrollView* scrollView) const;
    void BottomBarEffect(bool hide);

    // ---- card taps ----
    void webViewClick(const std::string& url) override;
    void webViewSeeMore(const OptionalText& searchURL) override;
    void recommendSeeMore() override;
    void emptyMoreSeeMore() override;
    void cellClick(const std::shared_ptr<YVQANewQuestion>& question) override;
    void avatarBtnClick(const OptionalText& userID) override;
    void baikeSeeMore(const OptionalText& lemmaID) override;
    void baikeSeeParagraph(const OptionalText& lemmaAndAnchor) override;
    void shopItemClick(const std::shared_ptr<YVQAItem>& item) override;
    void attachPostionClick(const OptionalText& url) override;
    void attachGotoClick(const OptionalText& url) override;
    void attachLeftClick(const OptionalText& url) override;
    void attachDailClick(const OptionalText& phoneNo) override;
    void worldTopItemClick(const std::shared_ptr<YVTopWorldItem>& item) override;
    void idiomSeeMore(const std::vector<std::shared_ptr<YVIdiom>>& idioms) override;
    void poemSeeMore(const std::vector<std::shared_ptr<YVVerseObject>>& verses) override;
    void riddleSeeMore(const std::vector<std::shared_ptr<YVRiddleObject>>& riddles) override;
    void poemDetail(const std::shared_ptr<YVVerseObject>& verse) override;
    void trimode(UIButton* button) override;

    // The "report" usage request with "type" "say", the subtype, one identifying pair and "rid".
    void sendReport(const std::string& subtype, const std::string& key, const std::string& value);
    // Pushes the in-application web page with `url` when it is an http or https address.
    void openWebPage(const std::string& url);

private:
    // ---- the dispatch into cards ----
    // The cards of the answer's sections come from the makers of YVRobotCardKinds, in its
    // order. After them: the recommended questions, else the "more" card when the search found
    // some, else the empty card when no maker made a card; and the bottom bar where it belongs.
    void placeClosingCards(YVQANewContainerObject& answer, bool anyCard);

    void askWithLocation(const CLLocation& location);
    void askWithoutLocation();
    void locationTimedOut();
    void pushScreen(const std::shared_ptr<UIViewController>& screen);
    void goToSearch();
    void goToAsk();
    void setContentSizeFromOffset();
    void abandonRequest();

    // Location callbacks and the location time-out of the current question: a new question, or
    // the first of them to run, drops the others.
    yv::CancelScope locationSteps_;
    yv::CancelScope webLoadSteps_;
};
