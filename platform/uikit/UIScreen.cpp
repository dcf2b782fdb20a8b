/*
 * Answers questions about the screen and the device from the current device profile, keeping no
 * copy of it. The two shared objects are made on first use and never destroyed, so code that runs
 * during process exit can still ask them.
 */
#include "platform/uikit/UIScreen.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Keychain.h"
#include "platform/uikit/UIApplication.h"

std::shared_ptr<UIScreen> UIScreen::mainScreen() {
    static auto* screen = new std::shared_ptr<UIScreen>(std::make_shared<UIScreen>());
    return *screen;
}

CGRect UIScreen::bounds() const {
    const auto& p = yv::DeviceProfile::current();
    return CGRectMake(0, 0, p.screenWidth, p.screenHeight);
}

double UIScreen::scale() const { return yv::DeviceProfile::current().screenScale; }

CGRect UIScreen::applicationFrame() const {
    CGRect b = bounds();
    if (UIApplication::sharedApplication()->isStatusBarHidden()) return b;
    // Takes the status bar's 20 points off the top: a 320 × 568 screen gives a frame at y 20, 548
    // high.
    return CGRectMake(0, 20, b.size.width, b.size.height - 20);
}

UIScreenMode UIScreen::currentMode() const {
    const auto& p = yv::DeviceProfile::current();
    // Points times scale gives pixels: 320 × 568 at scale 2 is 640 × 1136.
    return UIScreenMode{{p.screenWidth * p.screenScale, p.screenHeight * p.screenScale}, 1};
}

std::shared_ptr<UIDevice> UIDevice::currentDevice() {
    static auto* device = new std::shared_ptr<UIDevice>(std::make_shared<UIDevice>());
    return *device;
}

std::string UIDevice::model() const { return yv::DeviceProfile::current().model; }
std::string UIDevice::localizedModel() const { return yv::DeviceProfile::current().model; }
std::string UIDevice::name() const { return yv::DeviceProfile::current().deviceName; }
std::string UIDevice::systemName() const { return yv::DeviceProfile::current().systemName; }
std::string UIDevice::systemVersion() const { return yv::DeviceProfile::current().systemVersion; }
// The leading :: reaches the free function; without it the method would call itself.
std::string UIDevice::identifierForVendor() const { return ::identifierForVendor(); }
