// Settings changed by hand and found again after a quit and a start: the system settings'
// switches (sound, vibration, the QQ reminder, kept on the device and on the service) and a
// personal setting (gender, kept on the service).
#include <string>

#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableViewCell.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/JourneyTest.h"

namespace {
using journey::Journey;

const UISwitch* firstSwitchIn(const UIView& view) {
    if (auto* found = dynamic_cast<const UISwitch*>(&view)) return found;
    for (auto& child : view.subviews())
        if (auto* found = firstSwitchIn(*child)) return found;
    return nullptr;
}

// The switch of the settings row titled `title`, or null.
const UISwitch* switchOfRow(const std::string& title) {
    for (const UIView* v = Journey::find(title); v; v = v->superviewPointer())
        if (dynamic_cast<const UITableViewCell*>(v)) return firstSwitchIn(*v);
    return nullptr;
}

void flip(Journey& j, const std::string& row) {
    const UISwitch* toggle = switchOfRow(row);
    if (!toggle) return j.fail("no switch in the row " + row);
    j.click(*toggle, "the switch of " + row);
}

void expectSwitch(Journey& j, const std::string& row, bool on) {
    const UISwitch* toggle = switchOfRow(row);
    if (!toggle) return j.fail("no switch in the row " + row);
    if (toggle->isOn() != on) j.fail(row + " is " + (toggle->isOn() ? "on" : "off") + ", not " + (on ? "on" : "off"));
}

// From the home screen: 我的, 更多, 系统设置.
void openSystemSettings(Journey& j) {
    j.clickTab(3);
    j.click("更多");
    j.click("系统设置");
}

void systemSettingsAfterARestart(Journey& j) {
    journey::firstStart(j);
    journey::signInWithQQ(j);
    openSystemSettings(j);
    j.step("system-settings", "YVSettingViewController");
    expectSwitch(j, "声音", true);
    expectSwitch(j, "振动", true);
    expectSwitch(j, "QQ消息提醒", true);
    flip(j, "声音");
    flip(j, "振动");
    flip(j, "QQ消息提醒");
    j.step("switched-off", "YVSettingViewController");
    j.restart();
    journey::declineOffers(j);
    openSystemSettings(j);
    j.step("after-a-restart", "YVSettingViewController");
    expectSwitch(j, "声音", false);
    expectSwitch(j, "振动", false);
    expectSwitch(j, "QQ消息提醒", false);
}

void personalSettingsAfterARestart(Journey& j) {
    journey::firstStart(j);
    journey::signInWithQQ(j);
    j.clickTab(3);
    j.click("个人设置");
    j.step("personal-settings", "YVSetupViewController");
    j.click("性别");
    j.step("gender", "YVGenderSetupViewController");
    j.click("女");
    j.step("gender-chosen");
    j.restart();
    journey::declineOffers(j);
    j.clickTab(3);
    j.click("个人设置");
    j.step("after-a-restart", "YVSetupViewController");
    if (!j.sees("女")) j.fail("after-a-restart: the personal settings do not show the gender chosen");
}
}  // namespace

namespace journey {
JOURNEYS(Settings, {"system_settings_after_a_restart", systemSettingsAfterARestart},
         {"personal_settings_after_a_restart", personalSettingsAfterARestart});
}
