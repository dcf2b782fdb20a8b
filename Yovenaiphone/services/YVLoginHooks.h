#pragma once
// The services of the login flows that other parts of the application provide: the WeChat sign-in
// service (QLWeiXinAPI), the maker-account sign-in (YVKZLoginManager), the WeChat public-account
// check (YVWXBindManager), the binding screen (YVWXBindViewController) and the WeChat link handler
// (YVWXDirectJumpManager). Each is one replaceable call; the login manager, view and screen call
// them here.
//
// By default: the WeChat calls are QLWeiXinAPI's, the maker-account calls YVKZLoginManager's, the
// public-account check YVWXBindManager's. The calls into screens (the binding screen and the link
// handler's three) belong to the screen subsystems, which this floor does not reach: they do
// nothing (and make no binding screen) until registerScreenCalls fills them, as the application's
// set-up does (shell/YVLoginScreenHooks.h). Tests replace single calls. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

class UIViewController;

struct YVLoginHooks {
    std::function<void()> weixinLogIn;                    // QLWeiXinAPI logIn:
    std::function<void()> weixinLogOut;                   // QLWeiXinAPI logOut
    std::function<void()> kazelLogin;                     // YVKZLoginManager kzLogin
    std::function<void()> kazelLogout;                    // YVKZLoginManager logout
    std::function<std::optional<std::string>()> kazelID;  // YVKZLoginManager getKazelID
    // YVWXBindManager shareManager wxBindCheck: — the completion hears whether the WeChat account
    // follows the public account, on the main thread; when no answer comes (no union id, a failed
    // request, a newer check) the second call, when given, is made instead.
    std::function<void(std::function<void(bool)>, std::function<void()>)> wxBindCheck;
    // A YVWXBindViewController with setBfirstTime: and setBFromMsgCenter: NO (null until registered).
    std::function<std::shared_ptr<UIViewController>(bool firstTime)> makeWXBindViewController;
    // YVWXDirectJumpManager defaultManager jumpQuestionDetailWithQstring: /
    // directlyjumpQuestionDetailWithQstring:
    std::function<void(const std::string&)> jumpQuestionDetailWithQstring;
    std::function<void(const std::string&)> directlyjumpQuestionDetailWithQstring;
    // YVWXDirectJumpManager defaultManager jumpToIdiomGameViewController
    std::function<void()> jumpToIdiomGameViewController;

    static YVLoginHooks& shared();
    // `fill` sets the calls into screens on the shared hooks, now and after every reset (the last
    // registration holds).
    static void registerScreenCalls(std::function<void(YVLoginHooks&)> fill);
    // Back to the default calls, the registered screen calls included (tests).
    static void resetForTesting();
};
