/*
 * Lays a question list under a bar and connects both to notifications while the screen is visible.
 * The list's own transform is the record of whether it is slid aside, and the refresh handler,
 * moveBack and the swipe all depend on it. Every way back goes through slideBack, which animates
 * first and then reloads, restores touches and drops the swipe. A subclass calls addListAndBar to
 * build the views and supplies the outward slide.
 */
#include "Yovenaiphone/answertab/YVChannelQuestionViewController.h"

#include "TMCommon/TMModel/TMDataProvider.h"
#include "Yovenaiphone/answertab/YVDadaQuestionContentViewController.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TextObject.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"

// A second removal besides the one in viewWillDisappear, for a screen destroyed without
// disappearing first.
YVChannelQuestionViewController::~YVChannelQuestionViewController() {
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

void YVChannelQuestionViewController::addListAndBar(int64_t contentKind, const std::string& title) {
    auto root = view();
    const CGRect bounds = root->bounds();
    contentView = std::make_shared<YVDadaQuestionContentViewController>();
    // The mode is set before view() is called, since that call loads the list's view.
    contentView->contentKind = contentKind;
    contentView->view()->setFrame(CGRectMake(0, 0, bounds.size.width, bounds.size.height));
    addChildViewController(contentView);
    root->addSubview(contentView->view());

    auto me = self<YVChannelQuestionViewController>();
    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, bounds.size.width, YVTopBarHeight()));
    // The screen is passed as the bar's delegate, so a tap on the back arrow arrives in
    // navigationBarShouldPopItem.
    navigationBar->setLeftArrowBackItemWithWord(YVLocalizedString(kBackWord), "",
                                                std::static_pointer_cast<UINavigationBarDelegate>(me));
    navigationBar->setTitle(title);
    rightButton = UIButton::buttonWithType(UIButtonType::Custom);
    // From system 7 on the content runs under the 20-point status bar, so the button sits at 27
    // instead of 7.
    rightButton->setFrame(CGRectMake(275, YVSystemVersionAtLeast7() ? 27 : 7, 46, 30));
    rightButton->setImage(UIImage::imageNamed(kRightButtonPicture), UIControlStateNormal);
    rightButton->addTarget(me, &YVChannelQuestionViewController::moveToLeft, UIControlEventTouchUpInside);
    navigationBar->addSubview(rightButton);
    root->addSubview(navigationBar);
}

void YVChannelQuestionViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    auto& center = NSNotificationCenter::defaultCenter();
    // Once each, however often the screen appears.
    center.removeObserver(this);
    auto me = self();
    center.addObserver(me, kChangeTitleNotification,
                       yv::weakBind(this, &YVChannelQuestionViewController::changeTitleStr));
    center.addObserver(me, kRefreshDataNotification,
                       yv::weakBind(this, &YVChannelQuestionViewController::dealWithRefreshDataByNoti));
    center.addObserver(me, kGotoGuestStatueNotification,
                       yv::weakBind(this, &YVChannelQuestionViewController::gotoGuestView));
    // Comes after the removal above, so a subclass that registers with this same observer also
    // gets its observations renewed and not doubled.
    observeMore();
}

void YVChannelQuestionViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    if (contentView) {
        if (auto* provider = contentView->currentProvider()) {
            // The delegate goes before the stop, so nothing reported during or after the stop
            // reaches the list.
            provider->setDelegate(nullptr);
            provider->stopRefresh();
        }
    }
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

// ---- sliding ----

bool YVChannelQuestionViewController::isSlid() const {
    // isViewLoaded is asked before view(), which would otherwise load the view just to answer. A
    // translation of -274 counts as slid, and the identity transform, with tx 0, does not.
    return contentView && contentView->isViewLoaded() && contentView->view()->transform().tx != 0;
}

void YVChannelQuestionViewController::moveBack() {
    if (isSlid()) slideBack(std::nullopt);
}

// A missing key and an empty key differ: std::nullopt slides back without a reload, while an empty
// string reloads with the empty key. The animation holds the bar and the list themselves, but the
// completion holds the screen weakly and does nothing once it is gone.
void YVChannelQuestionViewController::slideBack(std::optional<std::string> reloadKey) {
    auto bar = navigationBar;
    auto list = contentView ? contentView->view() : nullptr;
    UIView::animateWithDuration(
        kSlideDuration, 0, UIViewAnimationOptionCurveEaseOut,
        [bar, list] {
            if (bar) bar->setTransform(CGAffineTransformIdentity);
            if (list) list->setTransform(CGAffineTransformIdentity);
        },
        yv::weakBind(this, [reloadKey](YVChannelQuestionViewController& screen) {
            if (reloadKey && screen.contentView) screen.contentView->automaticRefreshWithKey(*reloadKey);
            if (screen.contentView && screen.contentView->tableView)
                screen.contentView->tableView->setUserInteractionEnabled(true);
            if (screen.swipe) screen.view()->removeGestureRecognizer(screen.swipe.get());
            screen.swipe = nullptr;
        }));
}

void YVChannelQuestionViewController::dealWithRefreshDataByNoti(const NSNotification& note) {
    // A refresh posted while the list is in place is ignored; this handler serves the choice made
    // in the uncovered box.
    if (!isSlid()) return;
    const std::string* key = yv::TextObject::textOf(note.object.get());
    // An object without text still reloads, with an empty key, because passing std::nullopt here
    // would skip the reload.
    slideBack(key ? *key : std::string());
}

void YVChannelQuestionViewController::changeTitleStr(const NSNotification& note) {
    const std::string* title = yv::TextObject::textOf(note.object.get());
    // A notification without text leaves the present title standing.
    if (title && navigationBar) navigationBar->setTitle(*title);
}

void YVChannelQuestionViewController::gotoGuestView(const NSNotification& note) {
    const std::string* userID = yv::TextObject::textOf(note.object.get());
    auto page = std::make_shared<YVGuestStatueViewController>();
    page->setUserIDStr(userID ? *userID : std::string());
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// ---- bar and gestures ----

bool YVChannelQuestionViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    // The loading cover belongs to a shared manager and not to this screen, so it has to be closed
    // before the screen is popped.
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}

bool YVChannelQuestionViewController::gestureRecognizerShouldBegin(UIGestureRecognizer*) {
    // The platform has no interactive pop gesture, so no recognizer needs to be refused as one.
    auto nav = navigationController();
    // Refuses gestures during a push or pop, and when the stack holds just the root, which cannot
    // be popped. The category screen's swipe has this screen as its delegate too, so sliding back
    // by swipe also needs at least two controllers on the stack.
    if (!nav || nav->isTransitioning()) return false;
    return nav->viewControllers().size() >= 2;
}
