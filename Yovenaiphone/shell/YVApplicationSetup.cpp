#include "Yovenaiphone/shell/YVApplicationSetup.h"

#include <cstdio>
#include <string>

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
    // Writes cut short by the end of an earlier run left their temporary files in the sandbox (the
    // settings and caches folders too, where they lie outside the home).
    const std::string home = yv::Sandbox::home() + "/";
    for (const std::string& folder : {yv::Sandbox::home(), yv::Sandbox::preferences(), yv::Sandbox::caches()}) {
        if (folder != yv::Sandbox::home() && (folder + "/").starts_with(home)) continue;
        for (const auto& path : yv::Files::removeInterruptedWrites(folder, true))
            std::fprintf(stderr, "yovena: removed %s, left by an interrupted write\n", path.c_str());
    }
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
