/*
 * Adds sharing to the web page screen. Once the base screen is set up, its close button gives way
 * to a share button on the bar, and a tap builds a panel from the url, title and share text as
 * they stand at that moment, so changes made after the push still count.
 */
#include "Yovenaiphone/robot/YVShareWebViewController.h"

#include "Yovenaiphone/detail/YVShareViewController.h"
#include "Yovenaiphone/widgets/YVImageButton.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/UIImage.h"

// Pushed over the tab bar: the share panel rises from the screen's bottom edge, where the bar
// would cover its "取消".
YVShareWebViewController::YVShareWebViewController(std::optional<std::string> info) : shareInfo(std::move(info)) {
    setHidesBottomBarWhenPushed(true);
}

void YVShareWebViewController::viewDidLoad() {
    // The base goes first because the button is added only if the bar already exists, and nothing
    // here tries again later.
    YVWebViewController::viewDidLoad();
    createShareButtonWithShareInfo(shareInfo);
}

void YVShareWebViewController::createShareButtonWithShareInfo(const std::optional<std::string>&) {
    if (closeBtn_) {
        closeBtn_->setHidden(true);
        closeBtn_->setEnabled(false);
    }
    // Hiding the close button comes before this check, so a repeated call hides it again but never
    // adds a second share button.
    if (shareButton || !navigationBar_) return;
    // From iOS 7 on, content reaches under the 20-point status bar, so the button starts below it.
    const double y = yv::DeviceProfile::current().systemVersionNumber() >= 7.0 ? 20 : 0;
    shareButton = std::make_shared<YVImageButton>(CGRectMake(282, y, 40, 40));
    shareButton->setImage(UIImage::imageNamed("questionShareImg.png"), UIControlStateNormal);
    shareButton->setBackgroundColor(UIColor::clearColor());
    shareButton->setClipsToBounds(true);
    shareButton->addTarget(self<YVShareWebViewController>(), &YVShareWebViewController::shareBtnClick,
                           UIControlEventTouchUpInside);
    navigationBar_->addSubview(shareButton);
}

void YVShareWebViewController::shareBtnClick() {
    auto panel = std::make_shared<YVShareViewController>("YVShareViewController");
    panel->setShareUrl(url.value_or(""));
    panel->setTitleStr(title());
    panel->setDescriptionStr(shareInfo);
    panel->setWeixinFCTitle(shareInfo);
    // The parent's hold on its child keeps the panel alive after this function's own pointer is
    // gone.
    addChildViewController(panel);
    view()->addSubview(panel->view());
    panel->showShare();
    if (title() == kWorldRecordsTitle) {
        panel->setShareMode(4);
        panel->HideCollectMethod(true);
    } else if (title() == kTopicTitle) {
        panel->HideCollectMethod(true);
    }
}
