/*
 * Joins the question list, the filter and the user pages without letting them know each other. The
 * list asks through its delegate for the filter, which is presented in a navigation controller of
 * its own, and a notification leads to a user's page being pushed on this screen's stack. The list
 * and the filter are both built once, when the view loads.
 */
#include "Yovenaiphone/answertab/YVDadaBasicViewController.h"

#include "Yovenaiphone/answertab/YVDadaFilterViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVUserInfoManager.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TextObject.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UINavigationController.h"

YVDadaBasicViewController::YVDadaBasicViewController() = default;

YVDadaBasicViewController::~YVDadaBasicViewController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void YVDadaBasicViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (YVLoginManager::sharedLoginManager()->userObject) {
        auto manager = YVUserInfoManager::share();
        // The shared manager may still have a delegate from an earlier screen; it is cleared so
        // that this fetch does not report there.
        manager->setDelegate(nullptr);
        manager->getUserInfoCacheOrNot(true);
    }
    view()->setBackgroundColor(UIColor::clearColor());

    dadaController = std::make_shared<YVNewDadaViewController>();
    dadaController->delegate =
        std::static_pointer_cast<YVNewDadaViewControllerDelegate>(self<YVDadaBasicViewController>());
    view()->addSubview(dadaController->view());
    addChildViewController(dadaController);

    // create() also subscribes the filter to sign-in, sign-out and keyword changes, so it follows
    // them from here on, even before it is first presented.
    dadaFilterController = YVDadaFilterViewController::create();
    // The filter needs this wrapper: it closes itself and pushes the keyword editor through its
    // navigationController().
    filterNav = std::make_shared<UINavigationController>(dadaFilterController);
    filterNav->setNavigationBarHidden(true);
}

void YVDadaBasicViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    NSNotificationCenter::defaultCenter().addObserver(self(), kGotoGuestStatueNotification,
                                                      yv::weakBind(this, &YVDadaBasicViewController::gotoGuestView));
}

void YVDadaBasicViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    // Channel screens observe the same notification name. Dropping the observation on leaving
    // keeps this screen from pushing a second user page underneath them.
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

void YVDadaBasicViewController::showFilterViewController() {
    if (filterNav) presentViewController(filterNav, true);
}

void YVDadaBasicViewController::gotoGuestView(const NSNotification& note) {
    const std::string* userID = yv::TextObject::textOf(note.object.get());
    auto page = std::make_shared<YVGuestStatueViewController>();
    page->setUserIDStr(userID ? *userID : std::string());
    // Has to be set before the push, which is when the navigation controller reads it.
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}
