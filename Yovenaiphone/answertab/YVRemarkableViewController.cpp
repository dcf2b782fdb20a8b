#include "Yovenaiphone/answertab/YVRemarkableViewController.h"

#include "platform/uikit/UINavigationController.h"

YVRemarkableViewController::YVRemarkableViewController() : YVPlaceholderViewController("精彩") {}

void YVRemarkableViewController::gotoAcrosticViewControllerFromAppDelegate() {
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(false);
}
