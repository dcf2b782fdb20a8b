#include "Yovenaiphone/shell/YVApplicationSetup.h"

#include <cstdio>

#include "TMCommon/TMHelpers/TMLog.h"
#include "Yovenaiphone/cover/YVSHomepageViewController.h"
#include "Yovenaiphone/data/UIToolbarCustomBackground.h"
#include "Yovenaiphone/data/YVCookieManager.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/shell/YVLoginScreenHooks.h"
#include "platform/clients/PlatformClients.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/UIImage.h"

void YVSetupApplication() {
    // Writes cut short by the end of an earlier run left their temporary files in the sandbox.
    for (const auto& path : yv::Files::removeInterruptedWrites(yv::Sandbox::home(), true))
        std::fprintf(stderr, "yovena: removed %s, left by an interrupted write\n", path.c_str());
    yv::Keychain::start();
    // Before the launch's first request and the login restore, which look for the session.
    YVCookieManager::share()->restoreCookie();
    YVRegisterAllModels();
    YVSetupRequestLayer();
    UIToolbarCustomBackgroundInstall();
    YVSHomepageViewController::registerStoryboard();
    YVRegisterLoginScreenHooks();
    yv::PlatformClients::install();
    UIImage::setMissingNameObserver(
        [](const std::string& name) { TMLogWarn("%s", UIImage::missingNameWarning(name).c_str()); });
}
