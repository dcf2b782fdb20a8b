#include "Yovenaiphone/shell/YVApplicationSetup.h"

#include "Yovenaiphone/cover/YVSHomepageViewController.h"
#include "Yovenaiphone/data/UIToolbarCustomBackground.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "platform/clients/PlatformClients.h"

void YVSetupApplication() {
    YVRegisterAllModels();
    YVSetupRequestLayer();
    UIToolbarCustomBackgroundInstall();
    YVSHomepageViewController::registerStoryboard();
    yv::PlatformClients::install();
}
