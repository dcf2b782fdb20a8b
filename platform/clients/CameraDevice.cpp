#include "platform/clients/CameraDevice.h"

#include "platform/clients/DemoPictures.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"

namespace yv {

CameraDevice& CameraDevice::shared() {
    static auto* camera = new CameraDevice();  // lives as long as the process
    return *camera;
}

CameraDevice::CameraDevice() { applyConfiguration(); }

void CameraDevice::applyConfiguration() {
    const auto& config = AppConfig::shared();
    available = config.cameraAvailable;
    permission =
        PrivacyPermission(PrivacyPermission::parse(config.cameraPermission, PrivacyPermission::Status::Authorized));
}

void CameraDevice::resetForTesting() {
    applyConfiguration();
    shots = 0;
}

std::shared_ptr<UIImage> CameraDevice::capture() const {
    const double now = RunLoop::main().now();
    const std::string caption = "拍摄于 " + DateFormatter("yyyy-MM-dd HH:mm:ss").format(NSDateFromSeconds(now));
    // The scene as the user sees it, upright; the sensor stores it turned a quarter to the left and
    // tags it "Right", as a phone held upright does.
    auto scene = DemoPictures::landscape(960, 1280, static_cast<unsigned>(now), caption);
    if (!scene) return nullptr;
    const int w = scene->pixelWidth(), h = scene->pixelHeight();
    const auto& upright = scene->pixels();
    std::vector<uint32_t> stored(upright.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            stored[static_cast<size_t>(w - 1 - x) * h + y] = upright[static_cast<size_t>(y) * w + x];
    return UIImage::imageWithPixels(h, w, std::move(stored), 1, UIImageOrientation::Right);
}

}  // namespace yv
