#pragma once
// The outside clients' stand-ins as one system for the application: installs them as what
// UIApplication asks outside the process (opened URLs, push registration) and brings them all
// back to their defaults between tests.
//
// The stand-ins and their scripting interfaces:
//   push              yv::PushService        location   yv::LocationServices (CLLocationManager, CLGeocoder)
//   QQ login          yv::QQLoginClient      QQ share   yv::QQShareClient
//   WeChat            yv::WeChatClient       camera     yv::CameraDevice (UIImagePickerController)
//   photo albums      yv::PhotoLibrary (ALAssetsLibrary, UIImagePickerController)
//   sounds            yv::SystemSounds (AudioServices)
//   opened URLs       yv::URLOpener, yv::SystemNotice
//   other applications' screens  yv::OutsideApplication
#include <memory>
#include <string>

#include "platform/uikit/UIApplication.h"

namespace yv {

class PlatformClients : public UIApplicationSystem {
public:
    // Makes the stand-ins the shared application's system (again after a reset).
    static void install();
    // Every stand-in back to the configuration's defaults with empty records, then install().
    // Run after UIApplication::resetForTesting.
    static void resetForTesting();

    bool canOpenURL(const std::string& url) override;
    bool openURL(const std::string& url) override;
    void remoteNotificationRegistrationRequested() override;
};

}  // namespace yv
