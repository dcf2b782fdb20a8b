/*
 * Loads one user's record and shows it as a single card in a scroll view. viewDidLoad starts the
 * request, puts up the shared loading cover and builds the bar and the scroll view; the answer
 * then passes through modelDidFinishLoadWithResult to initDataWithUser, which picks the card by
 * account kind and reports the matching page name. The cover is shared by the whole app, so each
 * way a request can end here, including leaving by the back arrow, has to take it down.
 */
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVUserInfoProvider.h"
#include "Yovenaiphone/usercenter/YVOpenPlatformView.h"
#include "Yovenaiphone/usercenter/YVUserGusetStatueView.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"

bool YVGuestStatueViewController::isTallScreen() {
    // The cards were drawn for the 4-inch screen (640 x 1136 pixels, 568 points high); any
    // screen at least that high gets the same layout. Comparing the exact size had cut the page
    // of every larger screen down to the 480 points of the 3.5-inch one.
    return UIScreen::mainScreen()->bounds().size.height >= kTallScreenHeight;
}

void YVGuestStatueViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    auto root = view();
    root->setBackgroundColor(colorFromHexString("#f1f1f1"));

    // A provider left from an earlier load of the view is detached, so only the new request
    // reports here.
    if (provider) provider->setDelegate(nullptr);
    provider = YVUserInfoProvider::createWithUserID(userIDStr);
    provider->setDelegate(self<YVGuestStatueViewController>());
    provider->startRefresh();
    YVLoadingCoverManager::defaultManager()->showLoadingWithContent(kLoading);

    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, root->bounds().size.width, YVTopBarHeight()));
    navigationBar->setLeftArrowBackItemWithWord("返回", "详细资料", self<YVGuestStatueViewController>());
    root->addSubview(navigationBar);

    // Has to come before the frame is read below, because the scroll view and its content take
    // their size from the shortened page.
    if (!isTallScreen()) {
        CGRect f = root->frame();
        root->setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, 480));
    }
    const CGRect frame = root->frame();
    // Must exist before a card can be shown, as addCard uses it without a check. Its content is
    // exactly as large as its frame, so there is nothing to scroll, but alwaysBounceVertical still
    // lets the page be dragged.
    scrollView = std::make_shared<UIScrollView>(frame);
    scrollView->setContentSize(frame.size);
    scrollView->scrollEnabled = true;
    scrollView->alwaysBounceVertical = true;
    scrollView->setBackgroundColor(UIColor::clearColor());
    scrollView->showsVerticalScrollIndicator = false;
    // Goes below the bar, so a dragged card slides under the bar and doesn't cover the back arrow.
    root->insertSubviewBelowSubview(scrollView, navigationBar.get());
}

// Has no cover to dismiss: the official card whose button calls this is built only after the cover
// was told to go.
void YVGuestStatueViewController::goBack() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

bool YVGuestStatueViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    // The answer of a page that is going away is dropped with it.
    if (provider) provider->setDelegate(nullptr);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}

void YVGuestStatueViewController::modelDidFinishLoadWithResult(TMDataProvider* from,
                                                               const std::shared_ptr<TMSerializable>& result) {
    if (!from || from != provider.get()) return;
    auto answer = std::dynamic_pointer_cast<YVUserContainerObject>(result);
    // An answer of another type and an answer without a user both end as null and share the
    // kNoUser message.
    userObj = answer ? answer->user : nullptr;
    auto cover = YVLoadingCoverManager::defaultManager();
    if (!userObj) return cover->dismissLoadingWithContent(kNoUser);
    cover->dismissLoading();
    initDataWithUser();
}

void YVGuestStatueViewController::modelDidFinishLoadWithError(TMDataProvider* from, const NSError& error) {
    if (!from || from != provider.get()) return;
    YVLoadingCoverManager::defaultManager()->dismissLoadingWithContent(error.localizedDescription);
}

void YVGuestStatueViewController::initDataWithUser() {
    // One card per page: once a card is up, a further answer would replace userObj but neither add
    // a second card nor report the page again.
    if (!userObj || card) return;
    // pseudo is tested first, so the system flag counts only for pseudo accounts; an ordinary user
    // gets the user card whatever that flag says.
    if (!userObj->pseudo) {
        initUserGusest();
        pageName = "PageGuestInfo";
    } else if (userObj->system) {
        initYovenaGuest();
        pageName = "PageOfficialInfo";
    } else {
        initOpenPlatformGuest();
        pageName = "PageThirdPartyInfo";
    }
    YVStatisticsManager::enterPageExtra(pageName, std::nullopt);
}

// With moveDown the card is shifted 44 points from where its own frame puts it, so y 0 becomes 44;
// its size stays the same.
void YVGuestStatueViewController::addCard(const std::shared_ptr<UIView>& view, bool moveDown) {
    card = view;
    if (moveDown) {
        CGRect f = view->frame();
        view->setFrame(CGRectMake(f.origin.x, f.origin.y + 44, f.size.width, f.size.height));
    }
    scrollView->addSubview(view);
    scrollView->setBackgroundColor(colorFromHexString("#f1f1f1"));
}

void YVGuestStatueViewController::initUserGusest() {
    auto view = YVUserGusetStatueView::loadFromInterfaceFile();
    view->initWithUserObject(userObj);
    addCard(view, true);
}

void YVGuestStatueViewController::initYovenaGuest() {
    auto view = YVYovenaGusetStatueView::loadFromInterfaceFile();
    // Connects the card's back button to goBack of this page.
    view->delegate = self<YVGuestStatueViewController>();
    view->initWithUserObject(userObj);
    addCard(view, true);
}

void YVGuestStatueViewController::initOpenPlatformGuest() {
    auto view = YVOpenPlatformView::loadFromInterfaceFile();
    view->initWithUserObject(userObj);
    // Moved down only on a tall screen. On the 480-point page this card keeps its own y, unlike
    // the other two, which are shifted on each screen size.
    addCard(view, isTallScreen());
}
