/*
 * Shows an empty titled page whose bar carries a back arrow only when a back word was given. The
 * page passes itself to the bar along with the arrow, so a tap comes back through
 * navigationBarShouldPopItem to the virtual back(), where a subclass can change how the screen is
 * left.
 */
#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIView.h"

YVPlaceholderViewController::YVPlaceholderViewController(std::string pageTitle, std::optional<std::string> backWord)
    : pageTitle_(std::move(pageTitle)), backWord_(std::move(backWord)) {
    // Reads the member, because the parameter was already moved from in the initialiser list.
    setTitle(pageTitle_);
}

void YVPlaceholderViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(colorFromHexString("#f1f1f1"));
    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, root->bounds().size.width, YVTopBarHeight()));
    navigationBar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    if (backWord_)
        navigationBar->setLeftArrowBackItemWithWord(*backWord_, pageTitle_, self<YVPlaceholderViewController>());
    else
        navigationBar->setTitle(pageTitle_);
    root->addSubview(navigationBar);
}

bool YVPlaceholderViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    back();
    return true;
}

void YVPlaceholderViewController::back() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
