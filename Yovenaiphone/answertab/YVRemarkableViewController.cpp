#include "Yovenaiphone/answertab/YVRemarkableViewController.h"

#include "Yovenaiphone/games/YVAcrosticViewController.h"
#include "platform/uikit/UINavigationController.h"

YVRemarkableViewController::YVRemarkableViewController() : YVPlaceholderViewController("精彩") {}

void YVRemarkableViewController::gotoAcrosticViewControllerFromAppDelegate() {
    auto nav = navigationController();
    if (!nav) return;
    nav->popToRootViewControllerAnimated(false);
    auto writer = YVAcrosticViewController::create();
    writer->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(writer, true);
}
