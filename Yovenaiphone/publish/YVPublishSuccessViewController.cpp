/*
 * Shows a just-sent question as a detail head view with a confirmation footer under it and, when a
 * search finds some, similar questions below. viewDidLoad builds the page from questionDic through
 * initViewWithDic, then starts a search for the title; its result goes through
 * modelDidFinishLoadWithResult to loadRecommendView. ctlOffset, the height above the
 * recommendation card, ties the layout together: initViewWithDic and refreshView set it, the other
 * layout steps read it. questionDic and questionImages must be set before the view loads.
 */
#include "Yovenaiphone/publish/YVPublishSuccessViewController.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVSearchProvider.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailHeadView.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/publish/YVPublishQuestionSuccessForQQUserFooterView.h"
#include "Yovenaiphone/robot/YVQARecommendView.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIWindow.h"

using SuccessPage = YVPublishSuccessViewController;

namespace {
std::optional<std::string> recordField(const std::map<std::string, std::string>& record, const char* key) {
    // find adds nothing to the record, unlike operator[], and keeps a missing key (none) apart
    // from an empty value.
    auto it = record.find(key);
    if (it == record.end()) return std::nullopt;
    return it->second;
}
}  // namespace

SuccessPage::YVPublishSuccessViewController(std::optional<std::string> nibName) : nibName_(std::move(nibName)) {
    setTitle(kTitle);
}

SuccessPage::~YVPublishSuccessViewController() {
    // The bar and the provider are shared objects that could outlive the page, so their delegate
    // is cleared. Both are still null if the view never loaded.
    if (navigationBar) navigationBar->setDelegate(nullptr);
    if (searchProvider) {
        searchProvider->stopRefresh();
        searchProvider->setDelegate(nullptr);
    }
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

void SuccessPage::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto me = self<SuccessPage>();
    // Bound weakly, so the registration does not keep the page alive.
    NSNotificationCenter::defaultCenter().addObserver(
        me, kQQInfoChangedNotification,
        yv::weakBind(this, [](SuccessPage& p, const NSNotification&) { p.refreshView(); }));
    auto root = view();
    root->setBackgroundColor(colorWithRGBHex(kBackgroundRGB));
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    const double top = YVTopBarHeight();
    const double width = root->bounds().size.width;

    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, width, top));
    navigationBar->setLeftArrowBackItemWithWord(YVLocalizedString("返回"), YVLocalizedString(kTitle), me);
    root->addSubview(navigationBar);

    double windowHeight = root->bounds().size.height;
    // The window's height is preferred; the root view's own height serves when there is no key
    // window.
    if (auto window = UIApplication::sharedApplication()->keyWindow()) windowHeight = window->bounds().size.height;
    // Starts one point below the bar and ends at the window's bottom: for a window 568 high and a
    // bar of 64, y is 65 and the height 503.
    scrollView = std::make_shared<UIScrollView>(CGRectMake(0, top + 1, width, windowHeight - top - 1));
    scrollView->setBackgroundColor(colorWithRGBHex(kBackgroundRGB));
    scrollView->alwaysBounceVertical = true;
    root->addSubview(scrollView);

    // Has to come before the search starts, because showing its result needs the ctlOffset set in
    // here.
    initViewWithDic();

    searchProvider =
        YVSearchProvider::createWithQuerywordingWithOffsetLimit(recordField(questionDic, "title"), 0, kSimilarLimit);
    // Set before startRefresh, so that no result can arrive without a receiver.
    searchProvider->setDelegate(me);
    searchProvider->startRefresh();
}

void SuccessPage::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    YVStatisticsManager::enterPageExtra("YVPublishSuccessViewController", std::nullopt);
}

void SuccessPage::initViewWithDic() {
    question = std::make_shared<YVQuestionDetail>();
    question->fake = true;
    question->mine = true;
    question->time = NSDateNow();
    // A missing key compares unequal to "true", so the question then counts as not anonymous.
    question->anonymous = recordField(questionDic, "anonymous") == "true";
    question->score = recordField(questionDic, "score");
    question->title = recordField(questionDic, "title");
    question->content = recordField(questionDic, "content");
    question->fakeImageDatas = questionImages;
    auto place = std::make_shared<YVQuestionDetailLocation>();
    place->latitude = recordField(questionDic, "latitude");
    place->longitude = recordField(questionDic, "longitude");
    place->name = recordField(questionDic, "locationName");
    place->judgeHide = recordField(questionDic, "hide");
    question->location = place;
    auto user = std::make_shared<YVQuestionDetailUser>();
    // When nobody is signed in, the copied fields keep their defaults, but the user is still
    // marked as myself.
    if (auto me = YVLoginManager::sharedLoginManager()->userObject) {
        user->level = me->level;
        user->photo = me->photo;
        user->nickname = me->nickname;
        user->dataID = me->dataID;
    }
    user->myself = true;
    question->user = user;

    const double width = view()->bounds().size.width;
    questionDetailHeadView = std::make_shared<YVMutipleQuestionDetailHeadView>(CGRectMake(0, 0, 320, 200));
    questionDetailHeadView->initData(question);
    // Read after initData, so that a height set there from the question counts; the 200 above is a
    // starting value.
    const double headHeight = questionDetailHeadView->frame().size.height;

    newFooterView = std::make_shared<YVPublishQuestionSuccessForQQUserFooterView>(CGRectMake(0, 0, width, 100));
    // Takes the footer's height property, not its frame, which stays 100 high. With the reminder
    // bar the container is 131 + 10 = 141 high, without it 97.
    auto container = std::make_shared<UIView>(CGRectMake(0, headHeight, width, newFooterView->height + 10));
    container->setBackgroundColor(UIColor::clearColor());
    CGRect footer = newFooterView->frame();
    footer.origin.y = 5;
    newFooterView->setFrame(footer);
    container->addSubview(newFooterView);

    auto content = std::make_shared<UIView>(CGRectMake(0, 0, width, headHeight + container->frame().size.height));
    content->addSubview(questionDetailHeadView);
    content->addSubview(container);
    scrollView->addSubview(content);
    ctlOffset = content->frame().size.height;
    scrollView->setContentSize(CGSizeMake(scrollView->frame().size.width, ctlOffset));
}

void SuccessPage::modelDidFinishLoadWithResult(TMDataProvider*, const std::shared_ptr<TMSerializable>& result) {
    auto answer = std::dynamic_pointer_cast<YVSearchContainerObject>(result);
    // A failed, foreign or empty answer leaves the page as it is, without a card and without a
    // message.
    if (!answer || !answer->result || answer->result->status != 0 || answer->question.empty()) return;
    // A copy, so cutting it to kSimilarLimit leaves the answer's own list whole. The size test
    // matters too: resize on a shorter list would pad it with null questions.
    auto first = answer->question;
    if (first.size() > static_cast<size_t>(kSimilarLimit)) first.resize(kSimilarLimit);
    loadRecommendView(first);
}

void SuccessPage::loadRecommendView(const std::vector<std::shared_ptr<YVQANewQuestion>>& questions) {
    // A second result replaces the card; without this the old one would stay in the scroll view
    // beneath the new one.
    if (recommendView) recommendView->removeFromSuperview();
    recommendView = YVQACardView::create<YVQARecommendView>(CGRectMake(5, ctlOffset, 310, 430), false);
    recommendView->setDelegate(self<SuccessPage>());
    scrollView->addSubview(recommendView);
    // A first value from the card's starting height, so the card can be scrolled to at once: with
    // ctlOffset 300 it is 300 + 430 + 3 = 733. layoutScrollView sets it again later.
    scrollView->setContentSize(
        CGSizeMake(scrollView->frame().size.width, ctlOffset + recommendView->frame().size.height + 3));
    recommendView->updateWithQuestionArray(questions, 0);
    // The card settles to its rows in a short animation; the content size follows it after.
    yv::RunLoop::main().postDelayed(0.3, yv::weakBind(this, &SuccessPage::layoutScrollView));
}

void SuccessPage::layoutScrollView() {
    if (!recommendView) return;
    scrollView->setContentSize(
        CGSizeMake(scrollView->frame().size.width, ctlOffset + recommendView->frame().size.height + 3));
}

void SuccessPage::refreshView() {
    // The observer is registered before the views are made, so a notification could find them
    // still null.
    if (!newFooterView || !questionDetailHeadView) return;
    newFooterView->refreshView();
    // The footer has just recomputed its height, so what lies below it moves along. With a head of
    // 200 and a footer of 87, ctlOffset is 287 and the card's y 290; a card 430 high then ends at
    // 720, which is also the content height.
    ctlOffset = questionDetailHeadView->frame().size.height + newFooterView->height;
    if (recommendView) {
        CGRect card = recommendView->frame();
        card.origin.y = ctlOffset + 3;
        recommendView->setFrame(card);
    }
    const double cardHeight = recommendView ? recommendView->frame().size.height : 0;
    scrollView->setContentSize(CGSizeMake(scrollView->frame().size.width, ctlOffset + cardHeight + 3));
}

void SuccessPage::cellClick(const std::shared_ptr<YVQANewQuestion>& tapped) {
    if (!tapped) return;
    auto detail = std::make_shared<YVMutipleQuestionDetailViewController>();
    detail->setQuestionID(tapped->dataID);
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

bool SuccessPage::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    // The pop may release the page while this method still runs; the local reference prevents
    // that.
    auto keep = self<SuccessPage>();
    auto nav = navigationController();
    if (!nav) return true;
    const auto& stack = nav->viewControllers();
    // Goes back to the second screen of the stack, past whatever lies between: from [root, A, B,
    // page] to A. When the page is itself the second screen, that would lead nowhere, so it pops
    // to the root.
    if (stack.size() > 1 && stack[1] != keep)
        nav->popToViewController(stack[1], true);
    else
        nav->popToRootViewControllerAnimated(true);
    return true;
}
