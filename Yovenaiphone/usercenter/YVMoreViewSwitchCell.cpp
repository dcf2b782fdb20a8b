/*
 * Builds a settings row of a title and a switch, fills the switch from the value that belongs to
 * the row's type, and carries a flip back to that same place. The type steers both directions, so
 * it has to be set before initData runs and must stay the same between the fill and a flip. The
 * sound and vibration choices live in the user defaults; the reminder choice is read from the
 * signed-in user's settings and goes out through the QQ reminder manager.
 */
#include "Yovenaiphone/usercenter/YVMoreViewSwitchCell.h"

#include <nlohmann/json.hpp>

#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVQQNotificationManager.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UISwitch.h"

namespace {
constexpr double kSwitchCellHeight = 48;
}

std::shared_ptr<YVMoreViewSwitchCell> YVMoreViewSwitchCell::loadFromInterfaceFile(double width) {
    return yv::loadFromInterfaceFile<YVMoreViewSwitchCell>(CGRectMake(0, 0, width, kSwitchCellHeight));
}

YVMoreViewSwitchCell::YVMoreViewSwitchCell(yv::InterfaceFile file)
    : UITableViewCell(UITableViewCellStyle::Default, kReuseIdentifier) {
    setFrame(file.frame);
    const double width = file.frame.size.width;
    bgImgView = std::make_shared<UIImageView>(CGRectMake(0, 0, width, kSwitchCellHeight));
    bgImgView->setBackgroundColor(UIColor::whiteColor());
    contentView()->addSubview(bgImgView);
    cellTitleLabel = std::make_shared<YVAutoResizeLabel>(CGRectMake(35, 16, 100, 16));
    cellTitleLabel->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(cellTitleLabel);
    // Before the 40-point shift of system 7 the switch ends 65 points from the right edge.
    cellSwitch = std::make_shared<UISwitch>(CGRectMake(width - 116, 8.5, 51, 31));
    // The unshifted x is kept apart because initData can run again on a reused row and would
    // otherwise add the 40 points once more. At a width of 320 the base is 204 and the shifted
    // switch starts at 244.
    switchBaseX_ = cellSwitch->frame().origin.x;
    contentView()->addSubview(cellSwitch);
    selectionStyle = UITableViewCellSelectionStyle::None;
}

void YVMoreViewSwitchCell::awakeFromNib() {
    cellSwitch->addTarget(self<YVMoreViewSwitchCell>(), &YVMoreViewSwitchCell::doSwitch, UIControlEventValueChanged);
}

bool YVMoreViewSwitchCell::storedChoice(const char* key) {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    // boolForKey alone gives false for a missing key, so the presence of the object is tested
    // first to make an unset choice read as on.
    return defaults.objectForKey(key) ? defaults.boolForKey(key) : true;
}

void YVMoreViewSwitchCell::initData(const std::string& title) {
    cellTitleLabel->initDataWithFixedHeightAndContentWithFont(16, title, UIFont::systemFontOfSize(17));
    CGRect frame = cellTitleLabel->frame();
    frame.origin.x = 35;
    frame.origin.y = (kSwitchCellHeight - frame.size.height) / 2;
    cellTitleLabel->setFrame(frame);

    CGRect place = cellSwitch->frame();
    place.origin.x = switchBaseX_ + (YVSystemVersionAtLeast7() ? 40 : 0);
    cellSwitch->setFrame(place);

    bool on = false;
    if (type == kSound) {
        on = storedChoice(kSoundKey);
    } else if (type == kVibration) {
        on = storedChoice(kVibrationKey);
    } else if (type == kQQReminder) {
        const auto& user = YVLoginManager::sharedLoginManager()->userObject;
        // With no signed-in user, or a user without settings, the switch shows off.
        on = user && user->settings && user->settings->qqremind;
    }
    // Setting the value from code does not send the value-changed event, so filling the row does
    // not run doSwitch.
    cellSwitch->setOn(on, false);
}

void YVMoreViewSwitchCell::doSwitch(UISwitch* sender) {
    if (!sender) return;
    const bool on = sender->isOn();
    auto& defaults = NSUserDefaults::standardUserDefaults();
    if (type == kSound) {
        defaults.setBool(on, kSoundKey);
        defaults.synchronize();
        // The choice is already stored at this point, so it is kept even while notices are
        // switched off; just the registration is skipped.
        if (!defaults.boolForKey(kNoticeKey)) return;
        auto app = UIApplication::sharedApplication();
        const uint32_t types = UIUserNotificationTypeBadge | UIUserNotificationTypeAlert |
                               (on ? UIUserNotificationTypeSound : UIUserNotificationTypeNone);
        if (yv::DeviceProfile::current().systemVersionNumber() >= 8.0) {
            app->registerUserNotificationSettings(UIUserNotificationSettings::settingsForTypes(types));
            app->registerForRemoteNotifications();
        } else {
            app->registerForRemoteNotificationTypes(types);
        }
    } else if (type == kVibration) {
        defaults.setBool(on, kVibrationKey);
        defaults.synchronize();
    } else if (type == kQQReminder) {
        YVQQNotificationManager::shareManager()->openQQNotificationWithSuccessNotifiSucceed(
            on, false, yv::weakBind(this, [on](YVMoreViewSwitchCell& cell, bool succeeded) {
                // The callback holds the cell weakly and `on` by value, so a failure can bring
                // back the value from before the flip.
                if (!succeeded) cell.cellSwitch->setOn(!on, true);
            }));
        YVStatisticsManager::buttonClickedAtPageExtra(on ? "qqNotificationOpen" : "qqNotificationClose", kPageName,
                                                      std::nullopt);
    }
}
