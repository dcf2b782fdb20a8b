// Settings changed by hand and found again after a quit and a start: the system settings'
// switches (sound, vibration, the QQ reminder, kept on the device and on the service) and a
// personal setting (gender, kept on the service); a photo taken with the camera made the avatar,
// which covers its whole circle.
#include <cmath>
#include <filesystem>
#include <string>

#include "Yovenaiphone/usercenter/YVCropImageViewController.h"
#include "Yovenaiphone/usercenter/YVSetupViewController.h"
#include "Yovenaiphone/widgets/YVAvatarView.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableViewCell.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/JourneyTest.h"
#include "tests/support/TestEnvironment.h"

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
// Pixels of a round picture (its inscribed circle, less `margin` pixels of its anti-aliased
// edge) that are not opaque.
int uncoveredInCircle(const UIImage& picture, double margin) {
    const int w = picture.pixelWidth(), h = picture.pixelHeight();
    const auto& pixels = picture.pixels();
    const double r = std::min(w, h) / 2.0 - margin;
    int uncovered = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
            if (dx * dx + dy * dy <= r * r && (pixels[static_cast<size_t>(y) * w + x] >> 24) != 0xFF) ++uncovered;
        }
    return uncovered;
}

// The newest picture the demo service keeps of an upload, or null.
std::shared_ptr<UIImage> newestUpload() {
    namespace fs = std::filesystem;
    const fs::path folder = testenv::sandbox() + "/demo-service/pictures";
    std::error_code error;
    fs::path newest;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("yvupld_", 0) == 0 && (newest.empty() || entry.last_write_time() > fs::last_write_time(newest)))
            newest = entry.path();
    }
    if (newest.empty()) return nullptr;
    auto bytes = yv::Files::read(newest.string(), 4 << 20);
    return bytes ? UIImage::imageWithData(*bytes) : nullptr;
}

void aCameraPhotoMakesTheAvatar(Journey& j) {
    journey::firstStart(j);
    journey::signInWithQQ(j);
    j.clickTab(3);
    j.click("个人设置");
    j.step("personal-settings", "YVSetupViewController");
    auto* settings = dynamic_cast<YVSetupViewController*>(Journey::screen());
    if (!settings || !settings->avatarView) return j.fail("personal-settings: no photo row");
    j.click(*settings->avatarView, "the photo row");
    j.click("拍照");
    j.step("camera");
    j.clickAt({160, 520}, "the camera's shutter");
    j.click("使用照片");
    j.step("crop", "YVCropImageViewController");
    // Framed as it came, the photo covers the whole circle.
    auto* crop = dynamic_cast<YVCropImageViewController*>(Journey::screen());
    if (!crop) return j.fail("crop: no crop screen");
    if (auto cut = crop->getTransformedImage(); !cut)
        j.fail("crop: nothing to cut out");
    else if (const int uncovered = uncoveredInCircle(*cut, 2); uncovered > 0)
        j.fail("crop: " + std::to_string(uncovered) + " pixels of the circle lie outside the photo");
    // Dragged far out of the circle and let go, the photo springs back to cover it whole.
    j.drag({160, 280}, {300, 470});
    j.settle(1);
    j.step("dragged-photo-let-go", "YVCropImageViewController");
    if (auto cut = crop->getTransformedImage(); !cut)
        j.fail("dragged-photo-let-go: nothing to cut out");
    else if (const int uncovered = uncoveredInCircle(*cut, 2); uncovered > 0)
        j.fail("dragged-photo-let-go: " + std::to_string(uncovered) + " pixels of the circle lie outside the photo");
    j.clickPicture("buttonDone.png");
    j.settle(1.5);
    j.step("photo-uploaded", "YVSetupViewController");
    auto avatar = newestUpload();
    if (!avatar) return j.fail("photo-uploaded: the service keeps no uploaded picture");
    if (avatar->pixelWidth() != 148 || avatar->pixelHeight() != 148)
        j.fail("photo-uploaded: the avatar is " + std::to_string(avatar->pixelWidth()) + " × " +
               std::to_string(avatar->pixelHeight()) + " pixels");
    if (const int uncovered = uncoveredInCircle(*avatar, 1.5); uncovered > 0)
        j.fail("photo-uploaded: " + std::to_string(uncovered) + " pixels of the avatar's circle are not the photo");
}
}  // namespace

namespace journey {
JOURNEYS(Settings, {"system_settings_after_a_restart", systemSettingsAfterARestart},
         {"personal_settings_after_a_restart", personalSettingsAfterARestart},
         {"a_camera_photo_makes_the_avatar", aCameraPhotoMakesTheAvatar});
}
