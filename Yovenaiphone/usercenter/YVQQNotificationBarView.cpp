/*
 * Assembles a one-line bar from a title, an info text and the open button, and separately decides
 * whether the signed-in user should see it. The button does the switching and logging itself; the
 * bar's part after creation is to pass the page name down to it.
 */
#include "Yovenaiphone/usercenter/YVQQNotificationBarView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVQQNotificationBarOpenButton.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/uikit/UILabel.h"

// Gives a bare background with no labels or button; createWithFrameInfo builds on it.
std::shared_ptr<YVQQNotificationBarView> YVQQNotificationBarView::createWithFrame(const CGRect& frame) {
    auto bar = std::make_shared<YVQQNotificationBarView>(frame);
    bar->setBackgroundColor(colorFromHexString("#F9F9F9"));
    return bar;
}

std::shared_ptr<YVQQNotificationBarView> YVQQNotificationBarView::createWithFrameInfo(
    const CGRect& frame, const std::optional<std::string>& info) {
    auto bar = createWithFrame(frame);
    const double w = frame.size.width, h = frame.size.height;
    const yv::LabelOptions barLabelLook{.font = UIFont::systemFontOfSize(13), .alignment = NSTextAlignment::Left};
    bar->addSubview(yv::makeLabel(
        barLabelLook, {.text = kTitle, .color = colorFromHexString("#666666"), .frame = CGRectMake(11, 0, 100, h)}));
    // The info text starts at 90, over the end of the title's frame, as the screens expect.
    bar->infoLabel = yv::makeLabel(
        barLabelLook,
        {.text = info.value_or(""), .color = colorFromHexString("#b7b7b7"), .frame = CGRectMake(90, 0, 160, h)});
    bar->addSubview(bar->infoLabel);
    // Placed against the right edge and given the bar's full height.
    auto open =
        YVQQNotificationBarOpenButton::createWithFrame(CGRectMake(w - kOpenButtonWidth, 0, kOpenButtonWidth, h));
    bar->addSubview(open);
    // The view tree owns the button; openButton_ is a weak reference, which is why it is locked
    // before use.
    bar->openButton_ = open;
    return bar;
}

// Shows the bar for a QQ login with a user record whose reminder is not on. Missing settings count
// as not on, so the bar shows then too.
bool YVQQNotificationBarView::shouldShowForSignedInUser() {
    auto login = YVLoginManager::sharedLoginManager();
    if (login->loginType != YVLoginManager::kLoginTypeQQ || !login->userObject) return false;
    const auto& settings = login->userObject->settings;
    return !(settings && settings->qqremind);
}

// Hides whichever view was passed in and leaves the rest of the bar alone.
void YVQQNotificationBarView::openQQAlert(UIView* sender) {
    if (sender) sender->setHidden(true);
}

// The button logs with its own copy of the name, so it is updated along with the bar's. On a bar
// without a button just the bar's copy is set.
void YVQQNotificationBarView::setSuperViewName4Statistic(const std::optional<std::string>& name) {
    superViewName4Statistic_ = name;
    if (auto open = openButton_.lock()) open->superViewName4Statistic = name;
}
