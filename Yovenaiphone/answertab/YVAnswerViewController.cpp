/*
 * Lays out the ask page (a search button, a voice recorder and up to two question cards with dots
 * over a background picture) and carries a question on to the search screen or the answer page.
 * The cards, dots and background stay hidden until the provider's answer arrives; it fills
 * dataArray, which card taps index by position. A new request replaces the provider, and answers
 * from a replaced provider are dropped. The search button and a recorder result both go through
 * presentSearch, the recorder's text being handed over once the search screen is up.
 */
#include "Yovenaiphone/answertab/YVAnswerViewController.h"

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/answertab/YVSearchViewController.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVHomePageOperationContainerObject.h"
#include "Yovenaiphone/data/providers/YVHomePageOperationProvider.h"
#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/widgets/YVFestivalDot.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "Yovenaiphone/widgets/YVTextFlexibleButton.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

namespace {
constexpr const char* kAskPageNoNetwork = "网络不给力";
}  // namespace

YVAnswerViewController::YVAnswerViewController() = default;

YVAnswerViewController::~YVAnswerViewController() {
    if (provider) provider->setDelegate(nullptr);
}

bool YVAnswerViewController::tallScreen() {
    // Compares pixels, not points, and only for an exact match: 640 by 1136 is a 320 by 568 point
    // screen at scale 2. Other modes take the tighter layout.
    const CGSize pixels = UIScreen::mainScreen()->currentMode().size;
    return pixels.width == 640 && pixels.height == 1136;
}

void YVAnswerViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto me = self<YVAnswerViewController>();
    auto& center = NSNotificationCenter::defaultCenter();
    center.addObserver(me, "toGetMsg", yv::weakBind(this, &YVAnswerViewController::dealWithHomePageOperation));
    center.addObserver(me, UIApplicationDidBecomeActiveNotification,
                       yv::weakBind(this, &YVAnswerViewController::dotStartAnimation));
    center.addObserver(me, UIApplicationDidEnterBackgroundNotification,
                       yv::weakBind(this, &YVAnswerViewController::dotStopAnimation));

    const bool tall = tallScreen();
    // From system 7 on the view runs under the status bar, so the full screen height counts;
    // before that applicationFrame leaves the bar out. With a 20-point bar on a 568-point screen
    // that is 568 against 548.
    const double height = yv::DeviceProfile::current().systemVersionNumber() >= 7.0
                              ? UIScreen::mainScreen()->bounds().size.height
                              : UIScreen::mainScreen()->applicationFrame().size.height;
    view()->setFrame(CGRectMake(0, 0, 320, height));
    view()->setBackgroundColor(colorFromHexString("#f1f1f1"));
    const double centreX = view()->bounds().size.width / 2;

    backgroundImg = std::make_shared<YVImageView>(CGRectMake(0, 0, 320, height - kTabBarHeight));
    backgroundImg->setContentMode(UIViewContentMode::ScaleAspectFill);
    backgroundImg->setClipsToBounds(true);
    backgroundImg->setHidden(true);
    view()->addSubview(backgroundImg);

    questionImgView = std::make_shared<UIImageView>(CGRectMake(67, tall ? 111 : 80, 184, 42));
    questionImgView->setImage(UIImage::imageNamed("newYovenaSlogan.png"));
    view()->addSubview(questionImgView);

    searchBtn = UIButton::buttonWithType(UIButtonType::Custom);
    searchBtn->setFrame(CGRectMake(8, tall ? 205 : 150, 305, 56));
    searchBtn->setBackgroundImage(UIImage::imageNamed("newSearchBtn.png"), UIControlStateNormal);
    searchBtn->adjustsImageWhenHighlighted = false;
    searchBtn->setTitle(kSearchTitle, UIControlStateNormal);
    searchBtn->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
    searchBtn->setTitleColor(colorFromHexString("#9E9E9E"), UIControlStateNormal);
    searchBtn->setTitleEdgeInsets(UIEdgeInsetsMake(-8, -170, 0, 0));
    searchBtn->addTarget(me, &YVAnswerViewController::searchBtnClick, UIControlEventTouchUpInside);
    view()->addSubview(searchBtn);
    // The recorder and the cards hang from this edge: 205 + 56 = 261 on the tall screen, 150 + 56
    // = 206 otherwise.
    const double underSearch = CGRectGetMaxY(searchBtn->frame());

    recorderView = YVRecorderView::create(CGRectMake(0, underSearch, 320, 250), 2);
    recorderView->setBackgroundColor(UIColor::clearColor());
    recorderView->setDelegate(me);
    view()->addSubview(recorderView);

    // Cards start hidden and without text. They are added after the recorder view, whose frame
    // they overlap, so a shown card lies above it and gets the touches there.
    auto makeCard = [&](double y, void (YVAnswerViewController::*action)()) {
        auto card = std::make_shared<YVTextFlexibleButton>(CGRectMake(centreX - 40, y, 0, kCardHeight));
        card->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
        card->setTitleColor(colorFromHexString("#6E86A0"), UIControlStateNormal);
        card->addTarget(me, action, UIControlEventTouchUpInside);
        card->setHidden(true);
        view()->addSubview(card);
        return card;
    };
    festivalBtn = makeCard(underSearch + (tall ? 10 : 0), &YVAnswerViewController::firstCardClick);
    festivalBtn2 =
        makeCard(CGRectGetMaxY(festivalBtn->frame()) + (tall ? 15 : 2), &YVAnswerViewController::secondCardClick);
    festivalDot = YVFestivalDot::create(CGRectMake(0, 0, kDotSize, kDotSize));
    festivalDot2 = YVFestivalDot::create(CGRectMake(0, 0, kDotSize, kDotSize));
    // With the view 320 wide centreX is 160: the first dot's centre is at x 110, left of its card,
    // and the second's at 190.
    centreDot(*festivalDot, centreX - 50, *festivalBtn);
    centreDot(*festivalDot2, centreX + 30, *festivalBtn2);
    for (auto* dot : {festivalDot.get(), festivalDot2.get()}) {
        dot->setHidden(true);
        view()->addSubview(dot->self<UIView>());
    }

    // Started last, so that an answer finds the views it fills already built.
    provider = YVHomePageOperationProvider::createWithOperation();
    provider->setDelegate(me);
    provider->startRefresh();
}

// x is the dot's own centre; only the vertical middle comes from the card, so this must run again
// whenever a card moves up or down.
void YVAnswerViewController::centreDot(YVFestivalDot& dot, double x, const UIView& card) {
    const CGRect f = card.frame();
    dot.setCenter(CGPointMake(x, f.origin.y + f.size.height / 2));
}

void YVAnswerViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
    dotStartAnimation();
}

void YVAnswerViewController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    dotStopAnimation();
    if (recorderView) recorderView->hideTitleLabel();
}

void YVAnswerViewController::dotStartAnimation() {
    if (festivalDot) festivalDot->startAnimation();
    if (festivalDot2) festivalDot2->startAnimation();
}

void YVAnswerViewController::dotStopAnimation() {
    if (festivalDot) festivalDot->stopAnimation();
    if (festivalDot2) festivalDot2->stopAnimation();
}

void YVAnswerViewController::dealWithHomePageOperation() {
    // The request before is abandoned: only the newest answer lays the cards out.
    if (provider) provider->setDelegate(nullptr);
    provider = YVHomePageOperationProvider::createWithOperation();
    provider->setDelegate(self<YVAnswerViewController>());
    provider->startRefresh();
}

// ---- the operation answer ----

void YVAnswerViewController::defaultHomePage() {
    // Hides what an answer would show. dataArray is left alone here; hidden cards cannot reach it,
    // as a hidden view gets no touches. The null checks allow a call before viewDidLoad has built
    // the views.
    for (UIView* v : std::initializer_list<UIView*>{festivalBtn.get(), festivalBtn2.get(), festivalDot.get(),
                                                    festivalDot2.get(), backgroundImg.get()})
        if (v) v->setHidden(true);
}

void YVAnswerViewController::modelDidFinishLoadWithResult(TMDataProvider* from,
                                                          const std::shared_ptr<TMSerializable>& result) {
    // A provider that has been replaced might still report; comparing with the current one keeps
    // its older answer from overwriting the newer.
    if (!from || from != provider.get()) return;
    auto answer = std::dynamic_pointer_cast<YVHomePageOperationContainerObject>(result);
    if (!answer) {
        defaultHomePage();
        return;
    }
    initHomePageOperation(*answer);
}

void YVAnswerViewController::modelDidFinishLoadWithError(TMDataProvider* from, const NSError&) {
    if (!from || from != provider.get()) return;
    defaultHomePage();
}

void YVAnswerViewController::initHomePageOperation(const YVHomePageOperationContainerObject& answer) {
    if (!festivalBtn) return;
    const auto& highlights = answer.hightlight;
    const auto& backgrounds = answer.background;
    // Both lists are needed: highlights without a background show no cards, and a background
    // without highlights is not shown. Past this check front() on the backgrounds is valid.
    if (highlights.empty() || backgrounds.empty()) {
        dataArray.clear();
        defaultHomePage();
        return;
    }
    if (answer.foreground && answer.foreground->color)
        recorderView->setTitleColor(*answer.foreground->color);
    else
        recorderView->setTitleColorBlack();
    backgroundImg->setHidden(false);
    backgroundImg->setImageWithURL(backgrounds.front() ? backgrounds.front()->url : std::nullopt);

    dataArray.assign(highlights.begin(),
                     highlights.begin() + static_cast<std::ptrdiff_t>(std::min(highlights.size(), kMaxCards)));
    const bool tall = tallScreen();
    const double centreX = view()->bounds().size.width / 2;
    const double underSearch = CGRectGetMaxY(searchBtn->frame());
    festivalBtn->setTitleAndImage(dataArray[0], UIImage::imageNamed("homePageCard.png"));
    const bool two = dataArray.size() > 1;
    CGRect first = festivalBtn->frame();
    // A single card sits lower on the tall screen: 261 + 30 = 291, against 261 + 10 = 271 when a
    // second follows. On other screens it is 206 either way.
    first.origin.y = underSearch + (tall ? (two ? 10 : 30) : 0);
    festivalBtn->setFrame(first);
    centreDot(*festivalDot, centreX - 50, *festivalBtn);
    festivalBtn->setHidden(false);
    festivalDot->setHidden(false);
    // Set on each answer that gets this far, since an earlier one may have shown two cards and
    // this one brings only one.
    festivalBtn2->setHidden(!two);
    festivalDot2->setHidden(!two);
    if (!two) return;
    festivalBtn2->setTitleAndImage(dataArray[1], UIImage::imageNamed("homePageCardReverse.png"));
    CGRect second = festivalBtn2->frame();
    second.origin.y = CGRectGetMaxY(first) + (tall ? 15 : 2);
    festivalBtn2->setFrame(second);
    centreDot(*festivalDot2, centreX + 30, *festivalBtn2);
    // The second card extends to the left of its dot: its right edge meets the dot's left edge.
    // The dot must therefore be centred first, and that needs the card's new y, which is why the
    // frame is set twice. A card 150 wide with the dot's left edge at 180 would start at x 30.
    second.origin.x = festivalDot2->frame().origin.x - second.size.width;
    festivalBtn2->setFrame(second);
}

// ---- taps ----

void YVAnswerViewController::firstCardClick() { cardClick(0, "festivalBtn"); }
void YVAnswerViewController::secondCardClick() { cardClick(1, "festivalBtn2"); }

// index is the card's place in dataArray and click the name reported to the statistics. Offline
// the tap ends with a toast before anything is reported or pushed.
void YVAnswerViewController::cardClick(size_t index, const char* click) {
    if (!YVNetWorkStatus::isConnectionAvailable()) {
        TMMessageCenter::defaultCenter()->sendMessage(kAskPageNoNetwork, true);
        return;
    }
    if (index >= dataArray.size()) return;
    const std::string question = dataArray[index];
    YVStatisticsManager::defaultManager()->statisticsForHomepageQuery(question);
    auto page = std::make_shared<YVNewQAViewController>();
    page->setQString(question);
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
    YVStatisticsManager::buttonClickedAtPageExtra(click, kStatisticsPage, std::nullopt);
}

void YVAnswerViewController::searchBtnClick() {
    YVStatisticsManager::buttonClickedAtPageToPageExtra("searchBtn", kStatisticsPage, "SearchViewController",
                                                        std::nullopt);
    presentSearch(nullptr);
}

void YVAnswerViewController::presentSearch(const std::string* text) {
    auto nav = navigationController();
    if (!nav) return;
    auto search = std::make_shared<YVSearchViewController>();
    search->setAnswerViewController(self<YVAnswerViewController>());
    search->setNavDelegate(nav);
    std::function<void()> completion;
    if (text) {
        // The words are copied because the completion may run after the caller's string is gone.
        // The search screen is held weakly so that the completion does not keep it alive; if it
        // has gone by then, the words are dropped.
        std::weak_ptr<YVSearchViewController> presented = search;
        completion = [presented, result = *text] {
            if (auto s = presented.lock()) s->dealWithResult(result);
        };
    }
    nav->presentViewController(search, true, std::move(completion));
}

void YVAnswerViewController::recorderViewWithResult(YVRecorderView*, const std::string& result) {
    presentSearch(&result);
}

// An error leaves this screen as it is: no search is presented.
void YVAnswerViewController::recorderViewWithError(YVRecorderView*, const NSError&) {}
