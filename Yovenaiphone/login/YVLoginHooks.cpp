#include "Yovenaiphone/login/YVLoginHooks.h"

#include "Yovenaiphone/detail/YVWXDirectJumpManager.h"
#include "Yovenaiphone/login/YVKZLoginManager.h"
#include "Yovenaiphone/login/YVWXBindManager.h"
#include "platform/uikit/UIApplication.h"

namespace {
YVLoginHooks defaults() {
    YVLoginHooks h;
    h.weixinLogIn = [] {};
    h.weixinLogOut = [] {};
    h.kazelLogin = [] { YVKZLoginManager::kzLogin(); };
    h.kazelLogout = [] { YVKZLoginManager::logout(); };
    h.kazelID = [] { return YVKZLoginManager::getKazelID(); };
    h.wxBindCheck = [](std::function<void(bool)> completion) {
        YVWXBindManager::shareManager()->wxBindCheck(std::move(completion));
    };
    h.makeWXBindViewController = [](bool) { return std::shared_ptr<UIViewController>(); };
    h.jumpQuestionDetailWithQstring = [](const std::string& link) {
        YVWXDirectJumpManager::defaultManager()->jumpQuestionDetailWithQstring(link);
    };
    h.directlyjumpQuestionDetailWithQstring = [](const std::string& link) {
        YVWXDirectJumpManager::defaultManager()->directlyjumpQuestionDetailWithQstring(link);
    };
    // Without the web page screen the page opens where the application opens addresses (the
    // desktop's browser in the window).
    h.showWebPage = [](const std::shared_ptr<UINavigationController>&, const std::string& url) {
        if (auto app = UIApplication::sharedApplication()) app->openURL(url);
    };
    return h;
}
}  // namespace

YVLoginHooks& YVLoginHooks::shared() {
    static auto* hooks = new YVLoginHooks(defaults());
    return *hooks;
}

void YVLoginHooks::resetForTesting() { shared() = defaults(); }
