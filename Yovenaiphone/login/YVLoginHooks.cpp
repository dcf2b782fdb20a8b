/*
 * Fills a table of replaceable calls with the application's real login services and keeps it as
 * one process-wide object. Callers reach it through shared() and invoke a member, so replacing
 * that member redirects every later call made through it.
 */
#include "Yovenaiphone/login/YVLoginHooks.h"

#include "Yovenaiphone/detail/YVWXDirectJumpManager.h"
#include "Yovenaiphone/login/QLWeiXinAPI.h"
#include "Yovenaiphone/login/YVKZLoginManager.h"
#include "Yovenaiphone/login/YVWXBindManager.h"
#include "Yovenaiphone/login/YVWXBindViewController.h"
#include "platform/uikit/UIApplication.h"

namespace {
YVLoginHooks defaultHooks() {
    // Each lambda looks up its service when it is called, so building the table creates none of
    // the managers.
    YVLoginHooks h;
    h.weixinLogIn = [] { QLWeiXinAPI::logIn(); };
    h.weixinLogOut = [] { QLWeiXinAPI::logOut(); };
    h.kazelLogin = [] { YVKZLoginManager::kzLogin(); };
    h.kazelLogout = [] { YVKZLoginManager::logout(); };
    h.kazelID = [] { return YVKZLoginManager::getKazelID(); };
    h.wxBindCheck = [](std::function<void(bool)> completion) {
        YVWXBindManager::shareManager()->wxBindCheck(std::move(completion));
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
    // Without the web page screen the page opens where the application opens addresses (the
    // desktop's browser in the window).
    h.showWebPage = [](const std::shared_ptr<UINavigationController>&, const std::string& url) {
        // With no application object the address is dropped silently.
        if (auto app = UIApplication::sharedApplication()) app->openURL(url);
    };
    return h;
}
}  // namespace

YVLoginHooks& YVLoginHooks::shared() {
    // Allocated once and never deleted, so the table remains usable while other static objects are
    // being destroyed at exit.
    static auto* hooks = new YVLoginHooks(defaultHooks());
    return *hooks;
}

// Assigns into the existing object, so references obtained earlier from shared() stay valid and
// see the defaults again.
void YVLoginHooks::resetForTesting() { shared() = defaultHooks(); }
