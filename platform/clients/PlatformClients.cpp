/*
 * Connects the application to the clients outside it. install() makes an instance of this class
 * the application's system, and the overrides pass each request on to the shared client that
 * handles it. The class keeps no state, so it does not matter which instance is installed.
 */
#include "platform/clients/PlatformClients.h"

#include "platform/clients/AVCaptureDevice.h"
#include "platform/clients/CameraDevice.h"
#include "platform/clients/LocationServices.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/clients/PhotoLibrary.h"
#include "platform/clients/PushService.h"
#include "platform/clients/QQLoginClient.h"
#include "platform/clients/QQShareClient.h"
#include "platform/clients/SystemNotice.h"
#include "platform/clients/SystemSounds.h"
#include "platform/clients/URLOpener.h"
#include "platform/clients/WeChatClient.h"

namespace yv {

void PlatformClients::install() {
    auto app = UIApplication::sharedApplication();
    // The cast gives null both when no system is set and when it is of another class; a
    // PlatformClients already in place is kept.
    if (!std::dynamic_pointer_cast<PlatformClients>(app->system())) app->setSystem(std::make_shared<PlatformClients>());
}

// Microphone permission is the one set directly here, to authorized and without asking the
// configuration; the assignment also drops any answers it owed. install() comes last, since the
// application may have lost its system in a reset of its own.
void PlatformClients::resetForTesting() {
    LocationServices::shared().resetForTesting();
    PushService::shared().resetForTesting();
    QQLoginClient::resetForTesting();
    QQShareClient::resetForTesting();
    WeChatClient::resetForTesting();
    CameraDevice::shared().resetForTesting();
    *AVCaptureDevice::permissionForMediaType(AVMediaTypeAudio) =
        PrivacyPermission(PrivacyPermission::Status::Authorized);
    PhotoLibrary::shared().resetForTesting();
    SystemSounds::shared().resetForTesting();
    URLOpener::shared().resetForTesting();
    SystemNotice::resetForTesting();
    OutsideApplication::resetForTesting();
    install();
}

bool PlatformClients::canOpenURL(const std::string& url) { return URLOpener::shared().canOpenURL(url); }

bool PlatformClients::openURL(const std::string& url) { return URLOpener::shared().openURL(url); }

void PlatformClients::remoteNotificationRegistrationRequested() { PushService::shared().registrationRequested({}); }

}  // namespace yv
