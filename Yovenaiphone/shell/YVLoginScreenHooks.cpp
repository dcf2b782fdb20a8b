/*
 * Fills four function slots of YVLoginHooks, so that login code can build the binding screen or
 * open a question or game page without including the screen classes.
 */
#include "Yovenaiphone/shell/YVLoginScreenHooks.h"

#include "Yovenaiphone/login/YVWXBindViewController.h"
#include "Yovenaiphone/services/YVLoginHooks.h"
#include "Yovenaiphone/shell/YVWXDirectJumpManager.h"

void YVRegisterLoginScreenHooks() {
    YVLoginHooks::registerScreenCalls([](YVLoginHooks& h) {
        h.makeWXBindViewController = [](bool firstTime) -> std::shared_ptr<UIViewController> {
            auto bind = std::make_shared<YVWXBindViewController>();
            bind->setBfirstTime(firstTime);
            bind->setBFromMsgCenter(false);
            return bind;
        };
        // Here and below the manager is looked up at each call, not at registration, and the
        // closures capture nothing, so registering needs no screen to exist.
        h.jumpQuestionDetailWithQstring = [](const std::string& link) {
            YVWXDirectJumpManager::defaultManager()->jumpQuestionDetailWithQstring(link);
        };
        h.directlyjumpQuestionDetailWithQstring = [](const std::string& link) {
            YVWXDirectJumpManager::defaultManager()->directlyjumpQuestionDetailWithQstring(link);
        };
        h.jumpToIdiomGameViewController = [] {
            YVWXDirectJumpManager::defaultManager()->jumpToIdiomGameViewController();
        };
    });
}
