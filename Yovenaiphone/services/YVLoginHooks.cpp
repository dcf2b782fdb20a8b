#include "Yovenaiphone/login/YVLoginHooks.h"

#include "Yovenaiphone/detail/YVWXDirectJumpManager.h"
#include "Yovenaiphone/login/QLWeiXinAPI.h"
#include "Yovenaiphone/login/YVKZLoginManager.h"
#include "Yovenaiphone/login/YVWXBindManager.h"
#include "Yovenaiphone/login/YVWXBindViewController.h"

namespace {
YVLoginHooks defaultHooks() {
    YVLoginHooks h;
    h.weixinLogIn = [] { QLWeiXinAPI::logIn(); };
    h.weixinLogOut = [] { QLWeiXinAPI::logOut(); };
    h.kazelLogin = [] { YVKZLoginManager::kzLogin(); };
    h.kazelLogout = [] { YVKZLoginManager::logout(); };
    h.kazelID = [] { return YVKZLoginManager::getKazelID(); };
    h.wxBindCheck = [](std::function<void(bool)> completion, std::function<void()> unanswered) {
        YVWXBindManager::shareManager()->wxBindCheck(std::move(completion), std::move(unanswered));
    };
    h.makeWXBindViewController = [](bool firstTime) -> std::shared_ptr<UIViewController> {
        auto bind = std::make_shared<YVWXBindViewController>();
        bind->setBfirstTime(firstTime);
        bind->setBFromMsgCenter(false);
        return bind;
    };
    h.jumpQuestionDetailWithQstring = [](const std::string& link) {
        YVWXDirectJumpManager::defaultManager()->jumpQuestionDetailWithQstring(link);
    };
    h.directlyjumpQuestionDetailWithQstring = [](const std::string& link) {
        YVWXDirectJumpManager::defaultManager()->directlyjumpQuestionDetailWithQstring(link);
    };
    h.jumpToIdiomGameViewController = [] { YVWXDirectJumpManager::defaultManager()->jumpToIdiomGameViewController(); };
    return h;
}
}  // namespace

YVLoginHooks& YVLoginHooks::shared() {
    static auto* hooks = new YVLoginHooks(defaultHooks());
    return *hooks;
}

void YVLoginHooks::resetForTesting() { shared() = defaultHooks(); }
