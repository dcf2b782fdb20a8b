/*
 * Takes one question from location lookup through the robot's request to a scrolling stack of
 * cards, with a bar for asking the community. getQAAnswer() starts the lookup, one of its outcomes
 * creates qaProvider, and the model callbacks build the cards. qaProvider identifies the current
 * request and loaded admits one result per question. subViewLayout() restacks everything from the
 * title card down whenever a card is placed or changes height. Card taps arrive as delegate calls
 * that mostly push another screen, while trimode() clears the stack and runs the cycle again with
 * a new question.
 */
#include "Yovenaiphone/robot/YVNewQAViewController.h"

#include <cstdio>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/answertab/YVSearchViewController.h"
#include "Yovenaiphone/data/YVDataProvider.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVQAProvider.h"
#include "Yovenaiphone/publish/YVNewPublishQuestionViewController.h"
#include "Yovenaiphone/robot/YVChengyuView.h"
#include "Yovenaiphone/robot/YVChengyuViewController.h"
#include "Yovenaiphone/robot/YVEmptyMoreView.h"
#include "Yovenaiphone/robot/YVPoemDetailViewController.h"
#include "Yovenaiphone/robot/YVQABaikeView.h"
#include "Yovenaiphone/robot/YVQAEmptyView.h"
#include "Yovenaiphone/robot/YVQANearlyView.h"
#include "Yovenaiphone/robot/YVQAPhoneView.h"
#include "Yovenaiphone/robot/YVQAPoemView.h"
#include "Yovenaiphone/robot/YVQAPoemViewController.h"
#include "Yovenaiphone/robot/YVQARecommendView.h"
#include "Yovenaiphone/robot/YVQATitleView.h"
#include "Yovenaiphone/robot/YVQAWebView.h"
#include "Yovenaiphone/robot/YVRecommendViewController.h"
#include "Yovenaiphone/robot/YVRiddleView.h"
#include "Yovenaiphone/robot/YVRiddleViewController.h"
#include "Yovenaiphone/robot/YVRobotCardKinds.h"
#include "Yovenaiphone/robot/YVRobotLinks.h"
#include "Yovenaiphone/robot/YVShareWebViewController.h"
#include "Yovenaiphone/robot/YVTravelView.h"
#include "Yovenaiphone/robot/YVWorldTopView.h"
#include "Yovenaiphone/services/YVQANavigationManager.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

namespace {

// Shared by all pages of the process: once the access code sets it, later pages log their timings
// too, until it is reset.
bool gDebugMode = false;

double barHeight() { return YVTopBarHeight(); }

// Formats use one to four of the numbers; printf ignores surplus arguments. Output longer than 255
// characters is cut by snprintf, not written past the buffer.
std::string formatText(const char* format, double a, double b = 0, double c = 0, double d = 0) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
    return buffer;
}

}  // namespace

YVNewQAViewController::YVNewQAViewController() : YVNewQAViewController(yv::robotcard::kinds()) {}

// A span doesn't own its elements, so the table passed in must outlive the page.
YVNewQAViewController::YVNewQAViewController(std::span<const yv::robotcard::Kind> kinds) : kinds_(kinds) {}

YVNewQAViewController::~YVNewQAViewController() {
    // A provider may outlive the page, so it must not keep it as its delegate.
    if (qaProvider) qaProvider->setDelegate(nullptr);
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

bool YVNewQAViewController::debugMode() { return gDebugMode; }
void YVNewQAViewController::resetDebugModeForTesting() { gDebugMode = false; }

// ---------------------------------------------------------------- view

void YVNewQAViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    loaded = false;
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    const double H = barHeight();
    const double width = root->bounds().size.width, height = root->bounds().size.height;
    auto me = self<YVNewQAViewController>();

    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, width, H));
    // coverString has to be set before the view loads, since the word on the back button is chosen
    // here once.
    navigationBar->setLeftArrowBackItemWithWord(coverString ? "返回" : "首页", "查找答案", me);
    root->addSubview(navigationBar);

    auto search = UIButton::buttonWithType(UIButtonType::Custom);
    search->setFrame(YVSystemVersionAtLeast7() ? CGRectMake(275, 27, 46, 30) : CGRectMake(275, 7, 46, 30));
    search->setImage(UIImage::imageNamed("qaSeach.png"), UIControlStateNormal);
    search->addTarget(me, &YVNewQAViewController::onNaviSearchBtnClicked, UIControlEventTouchUpInside);
    navigationBar->addSubview(search);

    m_scrollView = std::make_shared<UIScrollView>(CGRectMake(0, H + 1, width, height - H));
    m_scrollView->setBackgroundColor(colorFromHexString("#F1F1F1"));
    m_scrollView->setDelegate(me);
    root->addSubview(m_scrollView);

    // The shown frame is one point wider than the view on both sides, which keeps the bar's side
    // borders off screen: at width 320 it runs from -1 to 321. The second frame starts at the
    // view's bottom edge, so there the bar is out of sight.
    bottomBarTopFrame = CGRectMake(-1, height - kBarHeight, width + 2, kBarHeight);
    bottomBarBottomFrame = CGRectMake(0, height, width, kBarHeight);
    bottomView = std::make_shared<UIView>(bottomBarTopFrame);
    bottomView->setBackgroundColor(colorFromHexString("#F0F2F4"));
    bottomView->layer()->setBorderWidth(0.5);
    bottomView->layer()->setBorderColor(colorFromHexString("#BEBEBE"));
    askButton = UIButton::buttonWithType(UIButtonType::Custom);
    askButton->setFrame(CGRectMake(63, 6, 195, 37));
    askButton->layer()->setBorderWidth(0.5);
    askButton->layer()->setBorderColor(colorFromHexString("#69B2E0"));
    askButton->layer()->setCornerRadius(4);
    askButton->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    askButton->setImage(UIImage::imageNamed("iconMsgAsk.png"), UIControlStateNormal);
    askButton->setImage(UIImage::imageNamed("iconMsgAsk.png"), UIControlStateHighlighted);
    askButton->setBackgroundColor(UIColor::whiteColor());
    askButton->setTitleColor(colorFromHexString("#0C82DA"), UIControlStateNormal);
    askButton->setTitle(" 向悠维社区求助", UIControlStateNormal);
    askButton->addTarget(me, &YVNewQAViewController::ask, UIControlEventTouchUpInside);
    bottomView->addSubview(askButton);

    // The title card comes first: it sets the ctlOffset from which the cards are stacked, and the
    // debug branch of getQAAnswer() writes its notice on it.
    loadTitleView();
    getQAAnswer();
    bNavtoBack = true;
    // A provisional height until the cards are laid out and setContentSizeFromOffset() replaces
    // it.
    m_scrollView->setContentSize(CGSizeMake(m_scrollView->frame().size.width, 700));

    auto& center = NSNotificationCenter::defaultCenter();
    // The handlers are bound weakly, so the notification center doesn't keep the page alive.
    center.addObserver(me, kExpandNotification, yv::weakBind(this, &YVNewQAViewController::nearlyViewCellExpanded));
    center.addObserver(me, kShrinkNotification, yv::weakBind(this, &YVNewQAViewController::nearlyViewCellShrink));
}

void YVNewQAViewController::loadTitleView() {
    titleView = YVQATitleView::loadFromNib();
    CGRect f = titleView->frame();
    f.origin = CGPointMake(5, 10);
    titleView->setFrame(f);
    m_scrollView->addSubview(titleView);
    titleView->updateWithTitle(QString);
    titleView->delegate = self<YVNewQAViewController>();
    // ctlOffset is the y of the next card, with its 10-point gap included: a title card at 10 that
    // is 50 high gives 70.
    ctlOffset = titleView->frame().origin.y + titleView->frame().size.height + 10;
}

void YVNewQAViewController::updateTitleViewWithTitleString(const std::string& title) {
    if (titleView) titleView->titleLabel->setText(title);
}

void YVNewQAViewController::getQAAnswer() {
    // Steps left from an earlier question are dropped, or an old time-out could send a request in
    // the middle of the new lookup.
    locationSteps_.cancel();
    // The access code is not a question: this branch returns before the loading cover appears and
    // before any request is made.
    if (YVRobotIsDebugAccessCode(QString)) {
        YVRobotInstallDebugPanel();
        if (titleView) titleView->showNotice(kDebugModeTitle);
        gDebugMode = true;
        return;
    }
    auto locationManager = YVLocationManager::sharedManager();
    locationManager->setDelegate(self<YVNewQAViewController>());
    // The cover stays up through the lookup and the request; the model callbacks take it down, as
    // do Back and the way to the search screen.
    YVLoadingCoverManager::defaultManager()->showLoadingWithContent(kLoadingText);
    if (gDebugMode) positionStart = yv::RunLoop::main().now();
    // Whichever comes first of the fix, the failure and the time-out asks; the others are dropped.
    yv::RunLoop::main().postDelayed(kLocationTimeout,
                                    locationSteps_.bind(this, &YVNewQAViewController::locationTimedOut));
    locationManager->startGetLocationSuccessFailed(
        locationSteps_.bind(this, &YVNewQAViewController::askWithLocation),
        locationSteps_.bind(this, [](YVNewQAViewController& page) { page.askWithoutLocation(); }));
}

void YVNewQAViewController::askWithLocation(const CLLocation& location) {
    // Cancelling first drops the pending time-out, which would otherwise replace this request with
    // one lacking a location.
    locationSteps_.cancel();
    if (gDebugMode) {
        reqStart = yv::RunLoop::main().now();
        debugTimerString = formatText("定位:%fs ", reqStart - positionStart);
    }
    // The old provider loses its delegate before it is replaced, so a late answer from it cannot
    // arrive here.
    if (qaProvider) qaProvider->setDelegate(nullptr);
    qaProvider = YVQAProvider::createQuerywordingLocation(QString, location);
    qaProvider->setDelegate(self<YVNewQAViewController>());
    qaProvider->startRefresh();
}

void YVNewQAViewController::askWithoutLocation() {
    // Also cancels a lookup still running, so a fix that comes after the time-out doesn't ask a
    // second time.
    locationSteps_.cancel();
    if (qaProvider) qaProvider->setDelegate(nullptr);
    qaProvider = YVQAProvider::createQuerywording(QString);
    qaProvider->setDelegate(self<YVNewQAViewController>());
    qaProvider->startRefresh();
}

void YVNewQAViewController::locationTimedOut() { askWithoutLocation(); }

void YVNewQAViewController::abandonRequest() {
    // qaProvider itself is kept, only stopped and detached; the next request replaces it.
    if (qaProvider) {
        qaProvider->stopRefresh();
        qaProvider->setDelegate(nullptr);
    }
}

void YVNewQAViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    // UIKit calls this also when another screen is pushed over the page, so an unfinished request
    // ends there too.
    abandonRequest();
}

// ---------------------------------------------------------------- request outcome

void YVNewQAViewController::modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) {
    if (provider != qaProvider.get()) return;  // a replaced request
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    // A reply that can't be parsed as XML is treated as having no answer and gets the empty card.
    // Other errors, such as a lost connection, show a passing message and leave the stack as it
    // was.
    if (error.domain == "NSXMLParserErrorDomain")
        loadEmptyView();
    else
        TMMessageCenter::defaultCenter()->sendMessage(error.localizedDescription, true);
}

void YVNewQAViewController::onUpdateFinished(const OptionalText& text) {
    if (text) TMMessageCenter::defaultCenter()->sendMessage(*text, true);
}

void YVNewQAViewController::modelDidFinishLoadWithResult(TMDataProvider* provider,
                                                         const std::shared_ptr<TMSerializable>& object) {
    // The pointer test drops results of a replaced request, and loaded drops a second result for
    // the same question, which would add all its cards again. The flag is set before the answer is
    // examined, so an unusable answer counts as well.
    if (provider != qaProvider.get() || loaded) return;
    loaded = true;
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    auto answer = std::dynamic_pointer_cast<YVQANewContainerObject>(object);
    if (!answer) {
        // An answer of another class (none read, or not the robot's) is a failed one: with the
        // cover gone the page would otherwise wait under its title card on nothing.
        YVStatisticsManager::actionExtra("noresult", "QAView");
        onUpdateFinished(std::string("服务器数据错误"));
        return;
    }

    if (gDebugMode) {
        const auto& bytes = provider->data();
        YVRobotDebugLogClear();
        YVRobotDebugLogAppend(std::string(bytes.begin(), bytes.end()));
        webViewStart = yv::RunLoop::main().now();
        // The request time is split into the server's own time, reported in milliseconds, and the
        // rest. A request of 1.2 s with millis at 300 logs 0.3 s for the interface and 0.9 s for
        // the link.
        const double request = webViewStart - reqStart;
        const double server = (answer->result ? answer->result->millis : 0) / 1000.0;
        debugTimerString += formatText("大小:%.3fkb \n请求:%fs 接口:%.3fs\n链路:%.3fs ", bytes.size() / 1024.0, request,
                                       server, request - server);
    }

    // A non-zero status ends the handling with the service's message, or a general one if it sent
    // none. An answer without a result block passes as successful.
    if (answer->result && answer->result->status != 0) {
        YVStatisticsManager::actionExtra("noresult", "QAView");
        onUpdateFinished(answer->result->message.value_or("服务器数据错误"));
        return;
    }

    // The answer is kept because riddleSeeMore() later reads its hit type; the id in ridText goes
    // into reports and onto several of the pushed lists.
    container = answer;
    ridText = answer->result ? answer->result->debug : std::nullopt;
    // Entries with nothing to show are left out; none left makes no card, as an absent section.
    const yv::robotcard::Answer cards{*answer, YVQABaikeView::entriesShowingAnything(answer->baike, false),
                                      YVQABaikeView::entriesShowingAnything(answer->baikepara, true)};
    // The order matters: the closing cards depend on which cards were made, and the content size
    // depends on whether the closing step showed the bar.
    makeCards(cards);
    placeClosingCards(*answer);
    setContentSizeFromOffset();
    if (gDebugMode) YVRobotDebugLogAppend(debugTimerString);
}

// ---------------------------------------------------------------- the dispatch into cards
// The makers of the cards are in YVRobotCardKinds (one file per kind); the closing cards are the
// page's own.

yv::robotcard::Context YVNewQAViewController::cardContext() {
    // A snapshot for one maker: top is copied from ctlOffset, so a context kept across a placement
    // would hold an outdated position.
    yv::robotcard::Context context;
    context.top = ctlOffset;
    context.delegate = self<YVNewQAViewController>();
    context.loadWebResults = [this](const std::shared_ptr<YVQAWebView>& card, const OptionalText& url) {
        loadWebResults(card, url);
    };
    return context;
}

void YVNewQAViewController::makeCards(const yv::robotcard::Answer& answer) {
    for (size_t row = 0; row < kinds_.size(); ++row) {
        // The context is read again for each maker: the offset moves down with every card placed.
        auto card = kinds_[row].make(answer, cardContext());
        // A maker that finds nothing for its kind returns no card, and the kind then takes no
        // place in the stack.
        if (!card || !card->view) continue;
        // The card is recorded before it is placed, because placeCard() restacks only what
        // cardsInOrder() can find.
        cards_.push_back({kinds_[row].place, *card});
        placeCard(*card->view);
    }
}

void YVNewQAViewController::loadWebResults(const std::shared_ptr<YVQAWebView>& card, const OptionalText& url) {
    // The page load starts after the dispatch, on the main queue. Only the first layout of this
    // dispatch writes the render time.
    auto firstRender = std::make_shared<bool>(true);
    // Held weakly so that a queued load doesn't keep a removed card alive; if the card is gone
    // when its turn comes, nothing is loaded.
    std::weak_ptr<YVQAWebView> weakCard = card;
    // Binding the load and both its callbacks to webLoadSteps_ lets trimode() cancel them together
    // when the question changes.
    yv::RunLoop::main().post(webLoadSteps_.bind(this, [firstRender, url, weakCard](YVNewQAViewController& page) {
        auto web = weakCard.lock();
        if (!web) return;
        web->loadWebViewByUrlLoadedBlockFailedBlockUrl(
            page.webLoadSteps_.bind(&page,
                                    [firstRender](YVNewQAViewController& p) {
                                        if (gDebugMode && *firstRender)
                                            YVRobotDebugLogAppend(
                                                formatText("渲染:%fs", yv::RunLoop::main().now() - p.webViewStart));
                                        *firstRender = false;
                                        p.updateViewLayoutByWebViewLoadedFlag(true);
                                    }),
            page.webLoadSteps_.bind(&page,
                                    [](YVNewQAViewController& p) { p.updateViewLayoutByWebViewLoadedFlag(false); }),
            url);
    }));
}

// Chooses the end of the stack by what the answer has. Community questions give the recommended
// list; failing those, a non-zero search count gives the pointer to similar questions. With
// neither, a page without cards gets the empty card and a page with cards gets just the bar.
void YVNewQAViewController::placeClosingCards(YVQANewContainerObject& answer) {
    const bool anyCard = !cards_.empty();
    if (!answer.question.empty()) {
        // The list is a copy, so adding and dropping entries here leaves the answer's own list
        // unchanged.
        auto list = answer.question;
        // The automatic answer leads the list, and it counts toward the sizes tested below.
        if (answer.autoAnswer && answer.autoAnswer->question) {
            answer.autoAnswer->question->goodAnswer = true;
            list.insert(list.begin(), answer.autoAnswer->question);
        }
        // Either the card's footer or the bar offers asking, not both. A list of 4 or more loses
        // its last entry and has the bar; 3 questions plus an automatic answer make 4, so 3 are
        // shown. A list of exactly 3 stays whole with the bar. With 1 or 2, the footer replaces
        // the bar if no card above counts as an answer.
        bool footer = false, bar = true;
        if (list.size() >= 4) {
            list.pop_back();
        } else if (list.size() < 3) {
            footer = recommendFooterCheck();
            bar = !footer;
        }
        loadRecommendView(footer);
        // Filled before it is placed, because the stacking reads the card's frame height. A
        // missing search block counts as 0 items.
        recommendView->updateWithQuestionArray(list, answer.search ? answer.search->itemCount : 0);
        placeCard(*recommendView);
        if (bar) showBottomBar();
    } else if (answer.search && answer.search->itemCount != 0) {
        loadEmptyMoreView();
        placeCard(*qaEmptyMoreView);
        showBottomBar();
    } else if (!anyCard) {
        loadEmptyView();
    } else {
        showBottomBar();
    }
}

// ---------------------------------------------------------------- cards

bool YVNewQAViewController::recommendFooterCheck() const {
    // One card marked as answering is enough to refuse the footer. With no cards at all the result
    // is true.
    for (const PlacedCard& placed : cards_)
        if (placed.card.answers) return false;
    return true;
}

void YVNewQAViewController::loadRecommendView(bool footer) {
    recommendView = YVQACardView::create<YVQARecommendView>(CGRectMake(5, ctlOffset, 310, 430), footer);
    recommendView->setDelegate(self<YVNewQAViewController>());
}
void YVNewQAViewController::loadEmptyMoreView() {
    // The context supplies the current offset, and 70 is the card's height.
    qaEmptyMoreView = yv::robotcard::makeView<YVEmptyMoreView>(cardContext(), 70);
    qaEmptyMoreView->setBackgroundColor(UIColor::whiteColor());
}
void YVNewQAViewController::loadEmptyView() {
    // The empty card takes the room left below the bar and the title card: a view 568 high with a
    // bar of 64 and a title of 60 leaves 444.
    const double height = view()->bounds().size.height - barHeight() - (titleView ? titleView->frame().size.height : 0);
    emptyView = yv::robotcard::makeView<YVQAEmptyView>(cardContext(), height);
    emptyView->setBackgroundColor(UIColor::clearColor());
    placeCard(*emptyView);
    setContentSizeFromOffset();
}

void YVNewQAViewController::placeCard(UIView& card) {
    // The card must already be in cards_ or in one of the closing-card members, since the
    // restacking finds cards through those alone. A card missing there would keep its initial y
    // and could overlap others.
    m_scrollView->addSubview(card.self<UIView>());
    // A card placed goes where the one stacking order puts it; the cards a feed already
    // re-stacked stay where they are.
    subViewLayout();
}

void YVNewQAViewController::removeCards() {
    // The views are detached while their owners still hold them, because cardsInOrder() returns
    // raw pointers. The title card isn't in that list and stays.
    for (UIView* card : cardsInOrder()) card->removeFromSuperview();
    cards_.clear();
    recommendView.reset();
    qaEmptyMoreView.reset();
    emptyView.reset();
}

void YVNewQAViewController::showBottomBar() {
    // Scrolling may have moved the bar below the view, so its visible frame is restored before it
    // is attached.
    bottomView->setFrame(bottomBarTopFrame);
    view()->addSubview(bottomView);
    view()->bringSubviewToFront(bottomView.get());
}

// Shown means attached to a view: a bar that has slid out of sight still counts, so the content
// height doesn't jump while it moves.
bool YVNewQAViewController::bottomBarShown() const { return bottomView && bottomView->superview(); }

void YVNewQAViewController::setContentSizeFromOffset() {
    // The last card stays wholly reachable: its bottom margin, and the bar's height when shown.
    const double width = view()->bounds().size.width;
    m_scrollView->setContentSize(CGSizeMake(width, bottomBarShown() ? ctlOffset + kBarHeight : ctlOffset));
}

std::vector<UIView*> YVNewQAViewController::cardsInOrder() const {
    // The table's cards in its order, the recommended questions among them where the table
    // says, then the "more" and the empty card.
    std::vector<UIView*> cards;
    // Absent cards are skipped here, so callers get no null entries. The pointers are valid only
    // as long as the members own the views and should not be stored.
    auto add = [&](const std::shared_ptr<UIView>& v) {
        if (v) cards.push_back(v.get());
    };
    for (const PlacedCard& placed : cards_)
        if (placed.place == yv::robotcard::Place::aboveQuestions) add(placed.card.view);
    add(recommendView);
    for (const PlacedCard& placed : cards_)
        if (placed.place == yv::robotcard::Place::belowQuestions) add(placed.card.view);
    add(qaEmptyMoreView);
    add(emptyView);
    return cards;
}

void YVNewQAViewController::subViewLayout() {
    if (!titleView) return;
    // Starting again from the title card makes the layout repeatable at any time. With the title's
    // bottom at 60, the first card goes to 70; if it is 100 high, the next one goes to 180.
    ctlOffset = titleView->frame().origin.y + titleView->frame().size.height + 10;
    for (UIView* card : cardsInOrder()) {
        CGRect f = card->frame();
        f.origin.y = ctlOffset;
        card->setFrame(f);
        // A collapsed card (a web page that failed) takes no room.
        if (f.size.height > 0) ctlOffset = f.origin.y + f.size.height + 10;
    }
    setContentSizeFromOffset();
}

void YVNewQAViewController::subViewLayoutByWebViewLoadFailed() {
    // The failure callback names no card, so the height of each web card is set to 0, and the
    // restacking then closes the gap.
    for (auto& web : cardsOf<YVQAWebView>()) {
        CGRect f = web->frame();
        f.size.height = 0;
        web->setFrame(f);
    }
    subViewLayout();
}

void YVNewQAViewController::updateViewLayout() { subViewLayout(); }

void YVNewQAViewController::updateViewLayoutByWebViewLoadedFlag(bool ok) {
    // The frames change inside the animation block, so the cards slide to their new places; the
    // weak binding covers a page closed in the meantime.
    UIView::animateWithDuration(0.3, 0, UIViewAnimationOptionCurveEaseOut,
                                yv::weakBind(this,
                                             [ok](YVNewQAViewController& page) {
                                                 if (ok)
                                                     page.subViewLayout();
                                                 else
                                                     page.subViewLayoutByWebViewLoadFailed();
                                             }),
                                nullptr);
}

// The nearby card grew: every card below it moves (the whole stack is re-laid in its order).
void YVNewQAViewController::nearlyViewCellExpanded() { subViewLayout(); }
void YVNewQAViewController::nearlyViewCellShrink() { subViewLayout(); }

// ---------------------------------------------------------------- navigation

bool YVNewQAViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    // Back can be pressed while an answer is awaited, and the loading cover would otherwise remain
    // over the next screen.
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    auto nav = navigationController();
    if (!nav) return true;
    auto manager = YVQANavigationManager::shareManager();
    const int64_t k = manager->navigationPopToIndex();
    const auto& stack = nav->viewControllers();
    // Index 0 stands for no target and leads to the root. The size test keeps the index within the
    // stack, so a target beyond its end leads to the root as well.
    if (k != 0 && static_cast<int64_t>(stack.size()) > k) {
        // bNavtoBack stays true until the user confirms one of the cover alerts; until then Back
        // goes one screen down. Afterwards it jumps to the target, and the index is cleared so
        // that it serves just once. With index 1 and four screens, the page returns to stack[1].
        if (bNavtoBack) {
            nav->popViewControllerAnimated(true);
        } else {
            nav->popToViewController(stack[static_cast<size_t>(k)], true);
            manager->setNavigationPopToIndex(0);
        }
    } else {
        nav->popToRootViewControllerAnimated(true);
    }
    return true;
}

void YVNewQAViewController::titleClick() { onNaviSearchBtnClicked(nullptr); }

void YVNewQAViewController::onNaviSearchBtnClicked(UIButton*) {
    // With a coverString the user is asked first, and alertViewClickedButtonAtIndex() continues to
    // goToSearch() on consent. The tag tells that handler which action was pending.
    if (coverString) {
        auto alert = std::make_shared<UIAlertView>("提示", *coverString, self<YVNewQAViewController>(), "取消",
                                                   std::vector<std::string>{"确定"});
        alert->setTag(kSearchAlertTag);
        alert->show();
        return;
    }
    goToSearch();
}

void YVNewQAViewController::goToSearch() {
    YVStatisticsManager::buttonClickedAtPageExtra("searchBtn", kStatisticsPage, std::nullopt);
    auto search = std::make_shared<YVSearchViewController>();
    search->setAnswerViewController(self<YVNewQAViewController>());
    auto nav = navigationController();
    search->setNavDelegate(nav);
    // The cover is removed before the search screen appears, since viewWillDisappear() stops the
    // request it was waiting for.
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    if (!nav) return;
    // The completion runs after the presentation, so it holds the screen weakly and carries its
    // own copy of the question.
    std::weak_ptr<YVSearchViewController> weakSearch = search;
    // The question stands in the field selected: typing asks a new one instead of adding to it.
    nav->presentViewController(search, true, [weakSearch, q = QString] {
        if (auto s = weakSearch.lock()) {
            s->dealWithResult(q);
            s->selectSearchText();
        }
    });
}

void YVNewQAViewController::ask(UIButton* sender) {
    // Records whether a button or a plain call asked. It has to be set before the alert, because
    // goToAsk() chooses the report name from it only after the user has answered.
    bNavbarSearch = sender != nullptr;
    if (coverString) {
        auto alert = std::make_shared<UIAlertView>("提示", *coverString, self<YVNewQAViewController>(), "取消",
                                                   std::vector<std::string>{"确定"});
        alert->setTag(kAskAlertTag);
        alert->show();
        return;
    }
    goToAsk();
}

void YVNewQAViewController::goToAsk() {
    auto publish = std::make_shared<YVNewPublishQuestionViewController>();
    // The current question is handed over as the placeholder of the new post.
    publish->setPlaceHolderString(QString);
    pushScreen(publish);
    YVStatisticsManager::buttonClickedAtPageExtra(bNavbarSearch ? "askBtn" : "emptyPageAskBtn", kStatisticsPage,
                                                  std::nullopt);
}

void YVNewQAViewController::alertViewClickedButtonAtIndex(UIAlertView* alert, int64_t index) {
    if (!alert) return;
    const int64_t tag = alert->tag();
    if (tag == kSearchAlertTag || tag == kAskAlertTag) {
        if (index == alert->cancelButtonIndex()) return;
        // Consent is asked once: with the text cleared, later taps go straight on. The flag and
        // the index 1 together make Back return to the stack's second entry instead of the
        // previous screen.
        coverString.reset();
        bNavtoBack = false;
        YVQANavigationManager::shareManager()->setNavigationPopToIndex(1);
        if (tag == kSearchAlertTag)
            goToSearch();
        else
            goToAsk();
        return;
    }
    // Alerts with other tags are taken as the dial prompt, which needs the number stored by
    // attachDailClick().
    if (tel) YVRobotDialAlertClicked(alert, index, *tel);
}

void YVNewQAViewController::pushScreen(const std::shared_ptr<UIViewController>& screen) {
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

// ---------------------------------------------------------------- the bar's slide

void YVNewQAViewController::scrollViewWillBeginDragging(UIScrollView* s) {
    // The drag's starting offset, against which scrollViewDidScroll() measures direction and
    // distance.
    if (s) contentOffsetY = s->contentOffset().y;
}

void YVNewQAViewController::scrollViewDidEndDraggingWillDecelerate(UIScrollView* s, bool decelerate) {
    // If the view is still going to coast, the resting place isn't known yet and
    // scrollViewDidEndDecelerating() records it.
    if (s && !decelerate) oldContentOffsetY = s->contentOffset().y;
}

void YVNewQAViewController::scrollViewDidEndDecelerating(UIScrollView* s) {
    if (s) oldContentOffsetY = s->contentOffset().y;
}

bool YVNewQAViewController::scrollToBottom(UIScrollView* s) const {
    if (!s) return false;
    const double y = s->contentOffset().y, content = s->contentSize().height, frame = s->frame().size.height;
    // With content 1000 high in a frame of 500, the end is reached at offset 500. Content shorter
    // than the frame counts as being at its end at any offset.
    return y >= content - frame || content < frame;
}

void YVNewQAViewController::scrollViewDidScroll(UIScrollView* s) {
    if (!s) return;
    const double y = s->contentOffset().y;
    newContentOffsetY = y;
    const double old = oldContentOffsetY, start = contentOffsetY;
    const bool atEnd = scrollToBottom(s);
    // This compares the offset with the last resting place, and that place with the drag's start,
    // so the bar moves only if both point the same way. It needs no finger on the screen and so
    // also works while the view coasts.
    if (y > old && old > start) {
        if (!atEnd) BottomBarEffect(true);
    } else if (y < old && old < start) {
        BottomBarEffect(false);
    }
    // During a drag, more than 5 points from its start are needed: from 100, offset 106 hides the
    // bar, 94 shows it and 103 does neither.
    if (s->isDragging()) {
        if (y - start > 5) {
            if (!atEnd) BottomBarEffect(true);
        } else if (start - y > 5) {
            BottomBarEffect(false);
        }
    }
    // At the end of the content the bar comes back whatever the direction; the hiding branches
    // above skip that case, so the two animations don't compete.
    if (atEnd) BottomBarEffect(false);
}

void YVNewQAViewController::BottomBarEffect(bool hide) {
    if (!bottomView) return;
    // Only the frame changes; the bar stays attached, as bottomBarShown() and the content size
    // expect.
    const CGRect target = hide ? bottomBarBottomFrame : bottomBarTopFrame;
    std::weak_ptr<UIView> bar = bottomView;
    UIView::animateWithDuration(
        0.3, 0, UIViewAnimationOptionCurveEaseOut,
        [bar, target] {
            if (auto b = bar.lock()) b->setFrame(target);
        },
        nullptr);
}

// ---------------------------------------------------------------- card taps

void YVNewQAViewController::sendReport(const std::string& subtype, const std::string& key, const std::string& value) {
    YVRobotSendReport(subtype, key, value, rid());
}

void YVNewQAViewController::openWebPage(const std::string& url) {
    // Text that isn't a web address is dropped without a message, so callers may pass whatever the
    // answer contained.
    if (!YVRobotIsWebAddress(url)) return;
    pushScreen(YVRobotMakeWebPage(url));
}

namespace {
// Without a web card, or without an id on it, the report carries an empty value.
std::string vrIDOf(const std::shared_ptr<YVQAWebView>& card) { return card ? card->vrID.value_or("") : ""; }
}  // namespace

void YVNewQAViewController::webViewClick(const std::string& url) {
    // The report goes out before the address is checked, so a tap counts even if no page opens.
    sendReport("vr", "vrid", vrIDOf(card<YVQAWebView>()));
    openWebPage(url);
}

void YVNewQAViewController::webViewSeeMore(const OptionalText& searchURL) {
    sendReport("vr", "vrid", vrIDOf(card<YVQAWebView>()));
    YVStatisticsManager::buttonClickedAtPageExtra("VRMoreBtn", kStatisticsPage, std::nullopt);
    // Both reports are sent even when there is no search address to open.
    if (searchURL) openWebPage(*searchURL);
}

void YVNewQAViewController::recommendSeeMore() {
    YVStatisticsManager::buttonClickedAtPageExtra("SimilarQuestionSeeMoreBtn", kStatisticsPage, std::nullopt);
    auto list = std::make_shared<YVRecommendViewController>();
    list->setRid(ridText);
    list->setQueryString(QString);
    pushScreen(list);
}

void YVNewQAViewController::emptyMoreSeeMore() {
    YVStatisticsManager::buttonClickedAtPageExtra("SimilarQuestionSeeMoreBtn", kStatisticsPage, std::nullopt);
    // Unlike recommendSeeMore(), this list gets the question but no rid.
    auto list = std::make_shared<YVRecommendViewController>();
    list->setQueryString(QString);
    pushScreen(list);
}

void YVNewQAViewController::cellClick(const std::shared_ptr<YVQANewQuestion>& question) {
    if (!question) return;
    YVStatisticsManager::buttonClickedAtPageExtra("recommendQuestion", kStatisticsPage, std::nullopt);
    pushScreen(YVRobotMakeQuestionDetail(question->dataID));
}

void YVNewQAViewController::avatarBtnClick(const OptionalText& userID) {
    if (!userID) return;
    pushScreen(YVRobotMakeUserPage(*userID));
}

void YVNewQAViewController::baikeSeeMore(const OptionalText& lemmaID) {
    // A missing id still produces an address, just with an empty lid.
    openWebPage(YVRobotLemmaURL("lemmaInfo.jsp?lid=", lemmaID.value_or("")));
}

void YVNewQAViewController::baikeSeeParagraph(const OptionalText& lemmaAndAnchor) {
    openWebPage(YVRobotLemmaURL("lemmaInfo.jsp?g_ut=3&lid=", lemmaAndAnchor.value_or("")));
}

void YVNewQAViewController::shopItemClick(const std::shared_ptr<YVQAItem>& item) {
    // The text "NULL" in the shop address is treated like an absent one: no report and no page.
    if (!item || !item->shop_url || *item->shop_url == "NULL") return;
    sendReport("shop", "shop_url", *item->shop_url);
    openWebPage(*item->shop_url);
}

static void openRowLink(YVNewQAViewController& page, const std::optional<std::string>& text) {
    // A text that yields a web address opens as a page; anything else is handed to the dialler
    // helper.
    if (auto url = YVRobotRowLinkURL(text))
        page.openWebPage(*url);
    else
        YVRobotDialRowLink(text);
}

void YVNewQAViewController::attachPostionClick(const OptionalText& url) { openRowLink(*this, url); }
void YVNewQAViewController::attachGotoClick(const OptionalText& url) { openRowLink(*this, url); }
void YVNewQAViewController::attachLeftClick(const OptionalText& url) { openRowLink(*this, url); }

void YVNewQAViewController::attachDailClick(const OptionalText& phoneNo) {
    // Stored before the alert appears, because the alert's answer arrives later and reads the
    // number from here.
    tel = phoneNo;
    YVRobotShowDialAlert(phoneNo, self<YVNewQAViewController>());
}

void YVNewQAViewController::worldTopItemClick(const std::shared_ptr<YVTopWorldItem>& item) {
    // Only an http or https address opens in the web page.
    if (!item || !item->url || item->url->empty() || !YVRobotIsWebAddress(*item->url)) return;
    auto page = std::make_shared<YVShareWebViewController>(item->title);
    page->url = item->url;
    page->setTitle(YVShareWebViewController::kWorldRecordsTitle);
    pushScreen(page);
}

void YVNewQAViewController::idiomSeeMore(const std::vector<std::shared_ptr<YVIdiom>>&) {
    // The list passed in is what the card shows, so it is ignored in favour of the card's
    // longerList. Without an idiom card the new screen gets an empty list.
    const auto idioms = card<YVChengyuView>();
    const auto longer = idioms ? idioms->longerList : std::vector<std::shared_ptr<YVIdiom>>{};
    // All records are closed first, so the new screen starts with no open row.
    for (auto& i : longer) i->bOpen = false;
    auto list = std::make_shared<YVChengyuViewController>();
    list->setRid(ridText);
    list->setDataSource(longer);
    pushScreen(list);
}

void YVNewQAViewController::poemSeeMore(const std::vector<std::shared_ptr<YVVerseObject>>& verses) {
    // Only a tag naming a property the rows know makes the card's rewritten list the one shown.
    const auto poems = card<YVQAPoemView>();
    const OptionalText tag = poems ? poems->propertyTag() : std::nullopt;
    const auto longer = poems ? poems->longerList : std::vector<std::shared_ptr<YVVerseObject>>{};
    std::vector<std::shared_ptr<YVVerseObject>> shown;
    // With a tag the passed verses are shown and keep their open flags. Without one the longer
    // list is shown with its records closed.
    if (tag) {
        shown = verses;
    } else {
        for (auto& v : longer) v->bOpen = false;
        shown = longer;
    }
    auto list = std::make_shared<YVQAPoemViewController>();
    list->setDataSource(shown);
    // The full list goes along in both cases, so the new screen also has the verses the tag's list
    // may lack.
    list->setOrginalArray(longer);
    list->setPropertyTag(tag);
    list->setRid(ridText);
    pushScreen(list);
}

void YVNewQAViewController::riddleSeeMore(const std::vector<std::shared_ptr<YVRiddleObject>>& riddles) {
    auto list = std::make_shared<YVRiddleViewController>();
    list->setDataSource(riddles);
    list->setRid(ridText);
    // The hit type comes from the stored answer, and the tag stays unset if that answer has no
    // riddles.
    list->setPropertyTag(container && container->riddles ? container->riddles->hitType : std::nullopt);
    pushScreen(list);
    YVStatisticsManager::buttonClickedAtPageExtra("seeMore", "YVQARiddleView", std::nullopt);
}

void YVNewQAViewController::poemDetail(const std::shared_ptr<YVVerseObject>& verse) {
    if (!verse) return;
    // A verse without a title is still reported, with an empty value.
    sendReport("verse", "title", verse->title.value_or(""));
    auto detail = std::make_shared<YVPoemDetailViewController>();
    detail->setVerse(verse);
    pushScreen(detail);
}

void YVNewQAViewController::trimode(UIButton* button) {
    if (!button) return;
    // The connection is tested before anything is cleared, so without one the user keeps the
    // current answer.
    if (!YVNetWorkStatus::isConnectionAvailable()) {
        TMMessageCenter::defaultCenter()->sendMessage("网络不给力", true);
        return;
    }
    static const char* const kWords[4] = {"火车", "航班", "长途车", "自驾"};
    const int64_t tag = button->tag();
    // The tag indexes kWords, so values outside 0 to 3 must stop here.
    if (tag < 0 || tag > 3) return;
    const auto travel = card<YVTravelView>();
    const OptionalText from = travel ? travel->tripFrom : std::nullopt, to = travel ? travel->tripTo : std::nullopt;
    // From 北京 to 上海 with tag 0 gives "北京到上海的火车". The places are read before removeCards(), which
    // releases the travel card holding them.
    QString = from.value_or("") + "到" + to.value_or("") + "的" + kWords[tag];
    updateTitleViewWithTitleString(QString);
    // A new question: every answer card and the bar go, as on a new page.
    abandonRequest();
    // Callbacks of pages still loading are dropped, so they can't restack the cards of the new
    // question.
    webLoadSteps_.cancel();
    removeCards();
    // Detaching the bar makes bottomBarShown() false until the new closing cards show it again.
    if (bottomView) bottomView->removeFromSuperview();
    ctlOffset = titleView->frame().origin.y + titleView->frame().size.height + 10;
    // Without this reset, modelDidFinishLoadWithResult() would discard the new answer as a
    // repeated one.
    loaded = false;
    getQAAnswer();
}
