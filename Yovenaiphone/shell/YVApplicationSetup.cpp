#include "Yovenaiphone/shell/YVApplicationSetup.h"

#include "TMCommon/TMHelpers/TMLog.h"
#include "Yovenaiphone/cover/YVSHomepageViewController.h"
#include "Yovenaiphone/data/UIToolbarCustomBackground.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "platform/clients/PlatformClients.h"
#include "platform/graphics/UIImage.h"

void YVSetupApplication() {
    YVRegisterAllModels();
    YVSetupRequestLayer();
    UIToolbarCustomBackgroundInstall();
    YVSHomepageViewController::registerStoryboard();
    yv::PlatformClients::install();
    UIImage::setMissingNameObserver(
        [](const std::string& name) { TMLogWarn("%s", UIImage::missingNameWarning(name).c_str()); });
}
