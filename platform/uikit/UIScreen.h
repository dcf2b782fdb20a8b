#pragma once
// The screen and the device, read from the device profile (DeviceProfile::current()) on every
// call, so tests can change the profile.
#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"
#include "platform/graphics/Geometry.h"

struct UIScreenMode {
    CGSize size;  // in pixels
    double pixelAspectRatio = 1;
};

class UIScreen : public NSObject {
public:
    static std::shared_ptr<UIScreen> mainScreen();
    CGRect bounds() const;
    double scale() const;
    // The bounds without the status bar (when it shows).
    CGRect applicationFrame() const;
    UIScreenMode currentMode() const;
    double brightness = 0.5;
};

enum class UIDeviceOrientation {
    Unknown = 0,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    FaceUp,
    FaceDown
};
enum class UIUserInterfaceIdiom { Phone = 0, Pad = 1 };

class UIDevice : public NSObject {
public:
    static std::shared_ptr<UIDevice> currentDevice();
    std::string model() const;
    std::string localizedModel() const;
    std::string name() const;
    std::string systemName() const;
    std::string systemVersion() const;
    std::string identifierForVendor() const;  // UUID text
    UIDeviceOrientation orientation() const { return UIDeviceOrientation::Portrait; }
    UIUserInterfaceIdiom userInterfaceIdiom() const { return UIUserInterfaceIdiom::Phone; }
    bool isMultitaskingSupported() const { return true; }
};
