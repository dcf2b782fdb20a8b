// The bar's toggles: the anonymous box and the QQ reminder, and what the reminder wish does as a
// post is committed.
#include "TMCommon/TMHelpers/TMLog.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUI/TMMessageView.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/publish/YVNewPublishBottomView.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVQQNotificationManager.h"
#include "platform/uikit/UIButton.h"

void YVNewPublishBottomView::showToggleToast(const std::string& text) {
    auto center = TMMessageCenter::defaultCenter();
    // Sent first, because the toast view fetched below belongs to this message.
    center->sendMessage(text, true);
    auto parent = superview();
    if (!parent) return;
    const double top = frame().origin.y;
    // The toast is moved only when the bar sits at most 300 points below its parent's top, as it
    // can when raised; otherwise it keeps its usual place.
    if (top - parent->bounds().origin.y > 300) return;
    if (auto toast = center->msgView()) {
        const double info = publishInfoView ? publishInfoView->bounds().size.height / 2 : 0;
        // Puts the toast above the bar: with the bar at 250 and an info view 40 high, its centre
        // lands at 250 - 20 - 30 = 200.
        toast->setCenter(CGPointMake(toast->center().x, top - info - 30));
    }
}

void YVNewPublishBottomView::onAnonymousBoxClicked(UIButton*) {
    auto keep = self<YVNewPublishBottomView>();
    // Logged before the flip, so the name tells what the tap does: a selected box logs
    // "unAnonymousBtn". Selected means on here, the opposite of the place and QQ buttons.
    YVStatisticsManager::buttonClickedAtPageExtra(anonymousButton->isSelected() ? "unAnonymousBtn" : "anonymousBtn",
                                                  fatherViewControllerName, std::nullopt);
    TMMessageCenter::defaultCenter()->cancelAllMessage();
    anonymousButton->setSelected(!anonymousButton->isSelected());
    if (anonymousButton->isSelected()) showToggleToast("匿名开启");
}

void YVNewPublishBottomView::qqNotificationButtonClicked(UIButton*) {
    if (!qqNotificationBtn) return;
    auto keep = self<YVNewPublishBottomView>();
    TMMessageCenter::defaultCenter()->cancelAllMessage();
    qqNotificationBtn->setSelected(!qqNotificationBtn->isSelected());
    // The QQ button is on while it is not selected, so the toast appears after a tap that
    // deselects it.
    if (!qqNotificationBtn->isSelected()) showToggleToast("qq提醒开启");
}

void YVNewPublishBottomView::startCommitMethod() {
    auto login = YVLoginManager::sharedLoginManager();
    auto user = login->userObject;
    // Counts as off when there is no user or no settings, and not only when the setting itself is
    // off.
    const bool remindOff = !(user && user->settings && user->settings->qqremind);
    // The reminder is opened only when the button is there and on, the login is a QQ one and the
    // setting is not on already. Any other case is logged as "qqNotificationClose", even when the
    // reminder was on before.
    if (qqNotificationBtn && !qqNotificationBtn->isSelected() && login->loginType == YVLoginManager::kLoginTypeQQ &&
        remindOff) {
        YVQQNotificationManager::shareManager()->openQQNotificationWithSuccessNotifiSucceed(true, true, nullptr);
        YVStatisticsManager::buttonClickedAtPageExtra("qqNotificationOpen", fatherViewControllerName, std::nullopt);
        return;
    }
    YVStatisticsManager::buttonClickedAtPageExtra("qqNotificationClose", fatherViewControllerName, std::nullopt);
}
