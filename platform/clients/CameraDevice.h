#pragma once
// The device's camera stand-in: whether there is one, the application's permission to use it,
// and the picture it takes (a generated landscape with the time of the shot along its bottom, its
// pixels turned as a phone camera's are: orientation Right). Defaults come from the
// configuration. Main thread only.
#include <memory>

#include "platform/clients/PrivacyPermission.h"

class UIImage;

namespace yv {

class CameraDevice {
public:
    static CameraDevice& shared();

    bool available = true;
    PrivacyPermission permission;

    // What the camera sees now: 1280 × 960 pixels stored, shown 960 × 1280 (portrait).
    std::shared_ptr<UIImage> capture() const;
    // How many pictures were taken (tests).
    int shots = 0;

    void resetForTesting();

private:
    CameraDevice();
    // Whether there is a camera and the permission, as the configuration sets them.
    void applyConfiguration();
};

}  // namespace yv
