/*
 * Answers questions about the system version, the device idiom, the screen width and the layout
 * type. Version and idiom are kept after the first call, while the screen mode and orientation are
 * read afresh each time.
 */
#include "KazelPassport/KZAConstants.h"

#include <cstdlib>
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"

uint64_t KZAConstants::deviceSystemMajorVersion() {
    static std::once_flag once;
    static uint64_t major = 0;
    std::call_once(once, [] {
        const std::string& version = yv::DeviceProfile::current().systemVersion;
        // Without a dot, find gives npos and the whole text is read, so "9" gives 9.
        major = std::strtoull(version.substr(0, version.find('.')).c_str(), nullptr, 10);
    });
    return major;
}

bool KZAConstants::isIPad() {
    static std::once_flag once;
    static bool pad = false;
    std::call_once(once, [] { pad = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiom::Pad; });
    return pad;
}

// An exact comparison: 640 gives true, and so does any other unlisted width, even a smaller one.
bool KZAConstants::isRetinaWidth(double width) { return width != 320 && width != 480 && width != 768 && width != 1024; }

bool KZAConstants::isRetina() { return isRetinaWidth(UIScreen::mainScreen()->currentMode().size.width); }

uint64_t KZAConstants::deviceTypeFor(int64_t orientation, bool pad) {
    // Every orientation other than 3 and 4, 0 included, counts as portrait.
    const bool landscape = orientation == 3 || orientation == 4;
    if (landscape) return pad ? 3 : 1;
    return pad ? 2 : 0;
}

uint64_t KZAConstants::currentDeviceType() {
    return deviceTypeFor(static_cast<int64_t>(UIApplication::sharedApplication()->statusBarOrientation()), isIPad());
}
