#pragma once
// The answer page: the answer robot's reply to one question. Its opener sets the question (and
// maybe a leave warning) and pushes it. The view is a bar ("查找答案", back word "首页", or
// "返回" with a leave warning, and a search button), a scroll view with the title card and one
// card per section of the answer, and a bottom ask bar that an answer may ask for.
//
// Asking: the location manager is asked for one fix (at most kLocationTimeout seconds); the
// "say" request goes with the fix, or without one when there is none; the first answer of the
// request is dispatched into cards (see YVRobotCardKinds.h), a later one
// or one of a replaced request is ignored. The question equal to the configured robot debug access code
// turns the developer panel and the process-wide debug mode on instead of asking.
//
// Cards: the makers of YVRobotCardKinds make the cards of the answer's sections, in the order of
// its table, and the page keeps them in that order; after them it adds its own closing cards (the
// recommended questions, else the "more" card, else the empty card). Stacking: every card sits 10
// points below the one above it, in one fixed order (cardsInOrder: the table's cards, the
// recommended questions among them where the table says, then the "more" and the empty card)
// used both when the answer is dispatched and whenever a card changes height, so cards never
// trade places or overlap. The scroll content ends 10 points below the last card (plus the bar's
// 50 when the bar is shown).
//
// The page is the delegate of every card (YVQACardDelegate) and answers their taps (usage
// reports "report" with "type" "say"; web pages only for http and https; dialling only with a
// number of digits, "+", "-", "#" and blanks).
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/robot/YVQACardDelegate.h"
#include "Yovenaiphone/robot/YVRobotCardKinds.h"
#include "Yovenaiphone/services/YVLocationManager.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"

class YVNavigationBar;
class YVQAProvider;
class YVQANewContainerObject;
class YVQATitleView;
class YVQAWebView;
class YVQARecommendView;
class YVEmptyMoreView;
class YVQAEmptyView;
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

    // The page with the kinds of card of yv::robotcard::kinds(), or with `kinds` (a table that
    // outlives the page) instead.
    YVNewQAViewController();
    explicit YVNewQAViewController(std::span<const yv::robotcard::Kind> kinds);
    ~YVNewQAViewController() override;

    // ---- set by the opener before the view loads ----
    void setQString(const std::string& q) { QString = q; }
    // The leave warning: leaving by the bar's search or ask asks first.
    void setCoverString(const OptionalText& warning) { coverString = warning; }
    // The question asked (the travel buttons ask a new one), and the leave warning until the user
    // confirms leaving.
    const std::string& question() const { return QString; }
    const OptionalText& leaveWarning() const { return coverString; }

    // The process-wide debug mode (until the process ends).
    static bool debugMode();
    static void resetDebugModeForTesting();

    // ---- what the page shows ----
    // Whether the current question's answer came (a refused or unreadable one too).
    bool answered() const { return loaded; }
    // The current question's request (none before the location step is over).
    const std::shared_ptr<YVQAProvider>& provider() const { return qaProvider; }
    std::string rid() const override { return ridText.value_or(""); }
    // Whether the bar's back goes back one screen (false once a leave warning was confirmed: then
    // it goes back to the screen the navigation manager names, or to the first).
    bool backGoesOneScreen() const { return bNavtoBack; }
    const std::shared_ptr<YVQATitleView>& titleCard() const { return titleView; }
    const std::shared_ptr<UIScrollView>& scrollView() const { return m_scrollView; }
    // The bottom bar's ask button.
    const std::shared_ptr<UIButton>& askBarButton() const { return askButton; }
    bool bottomBarShown() const;
    // Every card the page holds, top to bottom, in the one stacking order.
    std::vector<UIView*> cardsInOrder() const;
    // The first card (in stacking order) of the class, and every one.
    template <class CardView>
    std::shared_ptr<CardView> card() const {
        for (UIView* view : cardsInOrder())
            if (auto* match = dynamic_cast<CardView*>(view)) return match->template self<CardView>();
        return nullptr;
    }
    template <class CardView>
    std::vector<std::shared_ptr<CardView>> cardsOf() const {
        std::vector<std::shared_ptr<CardView>> found;
        for (UIView* view : cardsInOrder())
            if (auto* match = dynamic_cast<CardView*>(view)) found.push_back(match->template self<CardView>());
        return found;
    }

    // ---- the view ----
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    // ---- the request ----
    // The dispatch. A refused answer (status not 0) and an answer of another class both end in
    // the toast of the service's message or "服务器数据错误" and the usage event "noresult".
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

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

    // ---- card taps ----
    void updateViewLayout() override;
    void updateViewLayoutByWebViewLoadedFlag(bool loaded) override;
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

    // Pushes the in-application web page with `url` when it is an http or https address.
    void openWebPage(const std::string& url);

private:
    // A card and where its kind's row stacks it.
    struct PlacedCard {
        yv::robotcard::Place place;
        yv::robotcard::Card card;
    };

    void loadTitleView();
    void updateTitleViewWithTitleString(const std::string& title);
    void getQAAnswer();
    void askWithLocation(const CLLocation& location);
    void askWithoutLocation();
    void locationTimedOut();
    void abandonRequest();
    void onUpdateFinished(const OptionalText& text);

    // ---- the dispatch into cards ----
    // The cards of the answer's sections come from the makers of the page's table, in its order.
    // After them: the recommended questions, else the "more" card when the search found some,
    // else the empty card when no maker made a card; and the bottom bar where it belongs.
    void makeCards(const yv::robotcard::Answer& answer);
    void placeClosingCards(YVQANewContainerObject& answer);
    yv::robotcard::Context cardContext();
    // Loads the web results card's page, after the dispatch, on the main queue.
    void loadWebResults(const std::shared_ptr<YVQAWebView>& card, const OptionalText& url);
    bool recommendFooterCheck() const;
    void loadRecommendView(bool footer);
    void loadEmptyMoreView();
    void loadEmptyView();
    // Adds a card to the scroll view and places it where the one stacking order puts it.
    void placeCard(UIView& card);
    void removeCards();

    // ---- stacking ----
    void showBottomBar();
    void subViewLayout();
    void subViewLayoutByWebViewLoadFailed();
    void setContentSizeFromOffset();
    void nearlyViewCellExpanded();
    void nearlyViewCellShrink();
    bool scrollToBottom(UIScrollView* scrollView) const;
    void BottomBarEffect(bool hide);

    // ---- navigation ----
    void pushScreen(const std::shared_ptr<UIViewController>& screen);
    void goToSearch();
    void goToAsk();
    // The "report" usage request with "type" "say", the subtype, one identifying pair and "rid".
    void sendReport(const std::string& subtype, const std::string& key, const std::string& value);

    const std::span<const yv::robotcard::Kind> kinds_;
    std::string QString;
    OptionalText coverString;
    OptionalText ridText;  // the handled answer's result debug field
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
    OptionalText tel;  // the number a dial alert asks about

    // ---- cards ----
    std::vector<PlacedCard> cards_;  // the makers' cards, in table order
    std::shared_ptr<YVQARecommendView> recommendView;
    std::shared_ptr<YVEmptyMoreView> qaEmptyMoreView;
    std::shared_ptr<YVQAEmptyView> emptyView;

    // Location callbacks and the location time-out of the current question: a new question, or
    // the first of them to run, drops the others.
    yv::CancelScope locationSteps_;
    yv::CancelScope webLoadSteps_;
};
