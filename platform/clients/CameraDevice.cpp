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

CameraDevice::CameraDevice() { resetForTesting(); }

void CameraDevice::resetForTesting() {
    const auto& config = AppConfig::shared();
    available = config.cameraAvailable;
    permission = PrivacyPermission(PrivacyPermission::parse(config.cameraPermission, PrivacyPermission::Status::Authorized));
    shots = 0;
}

std::shared_ptr<UIImage> CameraDevice::capture() const {
    const double now = RunLoop::main().now();
    const std::string caption = "拍摄于 " + DateFormatter("yyyy-MM-dd HH:mm:ss").format(NSDateFromSeconds(now));
    auto picture = DemoPictures::landscape(1280, 960, static_cast<unsigned>(now), caption);
    if (!picture) return nullptr;
    // The sensor is landscape; a phone held upright tags the picture "turned".
    return picture->imageWithScaleAndOrientation(1, UIImageOrientation::Right);
}

}  // namespace yv
