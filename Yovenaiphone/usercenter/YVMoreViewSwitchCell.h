#pragma once
// A switch row of the system settings: the title (17-point system font, 35 points from the left)
// and a switch, whose value comes from the row's type when initData runs (set the type first):
// - kSound: the user default "alertSwitchValue" (absent = on); switching stores it and, only
//   when "notiSwitchValue" holds YES, registers the notice types again (badge, sound and alert on;
//   badge and alert off);
// - kVibration: "vibrateSwitchValue" (absent = on); switching stores it;
// - kQQReminder: the signed-in user's settings qqremind; switching asks the QQ reminder manager,
//   and a failure it reports turns the switch back.
// From system version 7.0 on the switch sits 40 points further right. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UITableViewCell.h"

class UIImageView;
class UISwitch;
class YVAutoResizeLabel;

class YVMoreViewSwitchCell : public UITableViewCell {
public:
    enum SwitchType : uint64_t { kSound = 0, kVibration = 1, kQQReminder = 2 };
    static constexpr const char* kReuseIdentifier = "YVMoreViewSwitchCell";
    static constexpr const char* kSoundKey = "alertSwitchValue";
    static constexpr const char* kVibrationKey = "vibrateSwitchValue";
    static constexpr const char* kNoticeKey = "notiSwitchValue";
    static constexpr const char* kPageName = "YVSettingViewController";

    static std::shared_ptr<YVMoreViewSwitchCell> loadFromInterfaceFile(double width);
    explicit YVMoreViewSwitchCell(yv::InterfaceFile file);
    void awakeFromNib();

    std::shared_ptr<YVAutoResizeLabel> cellTitleLabel;
    std::shared_ptr<UISwitch> cellSwitch;
    std::shared_ptr<UIImageView> bgImgView;
    uint64_t type = kSound;

    void initData(const std::string& title);
    // The switch's value-changed action.
    void doSwitch(UISwitch* sender);

    // A stored switch choice: absent means on.
    static bool storedChoice(const char* key);

private:
    double switchBaseX_ = 0;
};
