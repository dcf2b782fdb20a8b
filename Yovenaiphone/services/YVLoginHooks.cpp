#include "Yovenaiphone/services/YVLoginHooks.h"

#include "Yovenaiphone/services/QLWeiXinAPI.h"
#include "Yovenaiphone/services/YVKZLoginManager.h"
#include "Yovenaiphone/services/YVWXBindManager.h"

namespace {
// The screen subsystems' calls, kept for resets; empty until registered.
std::function<void(YVLoginHooks&)>& loginScreenCalls() {
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static auto* fill = new std::function<void(YVLoginHooks&)>();
    return *fill;
}

YVLoginHooks loginDefaultHooks() {
    YVLoginHooks h;
    h.weixinLogIn = [] { QLWeiXinAPI::logIn(); };
    h.weixinLogOut = [] { QLWeiXinAPI::logOut(); };
    h.kazelLogin = [] { YVKZLoginManager::kzLogin(); };
    h.kazelLogout = [] { YVKZLoginManager::logout(); };
    h.kazelID = [] { return YVKZLoginManager::getKazelID(); };
    h.wxBindCheck = [](std::function<void(bool)> completion, std::function<void()> unanswered) {
        YVWXBindManager::shareManager()->wxBindCheck(std::move(completion), std::move(unanswered));
    };
    // Until a screen subsystem registers them, the calls into screens do nothing.
    h.makeWXBindViewController = [](bool) -> std::shared_ptr<UIViewController> { return nullptr; };
    h.jumpQuestionDetailWithQstring = [](const std::string&) {};
    h.directlyjumpQuestionDetailWithQstring = [](const std::string&) {};
    h.jumpToIdiomGameViewController = [] {};
    // This may run while shared() is still making its table, so the registered function has to
    // work on the hooks it is given and not call shared() itself.
    if (loginScreenCalls()) loginScreenCalls()(h);
    return h;
}
}  // namespace

YVLoginHooks& YVLoginHooks::shared() {
    static auto* hooks = new YVLoginHooks(loginDefaultHooks());
    return *hooks;
}

void YVLoginHooks::registerScreenCalls(std::function<void(YVLoginHooks&)> fill) {
    loginScreenCalls() = std::move(fill);
    // If this is the first use of shared(), building the table already applies the function and it
    // then runs a second time, so it has to bear repeating. Registering an empty function leaves
    // the present calls in place until a reset.
    if (loginScreenCalls()) loginScreenCalls()(shared());
}

// Assigns into the existing table, so references handed out earlier stay valid and see the
// defaults.
void YVLoginHooks::resetForTesting() { shared() = loginDefaultHooks(); }
