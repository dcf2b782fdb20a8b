#pragma once
// The services of the login flows that other parts of the application provide: the WeChat sign-in
// service (QLWeiXinAPI), the maker-account sign-in (YVKZLoginManager), the WeChat public-account
// check and binding screen (YVWXBindManager, YVWXBindViewController), the WeChat link handler
// (YVWXDirectJumpManager) and the in-application web page screen (YVWebViewController). Each is
// one replaceable call; the login manager, view and screen call them here, and a part not built
// yet sets its call at start-up when it comes.
//
// By default: the WeChat calls are QLWeiXinAPI's, the maker-account calls YVKZLoginManager's, the
// public-account check, binding screen and link handler YVWXBindManager's,
// YVWXBindViewController's and YVWXDirectJumpManager's, and a web page is opened with the
// application's openURL. Tests replace single calls.
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

class UIViewController;
class UINavigationController;

struct YVLoginHooks {
    std::function<void()> weixinLogIn;                    // QLWeiXinAPI logIn:
    std::function<void()> weixinLogOut;                   // QLWeiXinAPI logOut
    std::function<void()> kazelLogin;                     // YVKZLoginManager kzLogin
    std::function<void()> kazelLogout;                    // YVKZLoginManager logout
    std::function<std::optional<std::string>()> kazelID;  // YVKZLoginManager getKazelID
    // YVWXBindManager shareManager wxBindCheck: — the completion hears whether the WeChat account
    // follows the public account, on the main thread, or is never called.
    std::function<void(std::function<void(bool)>)> wxBindCheck;
    // A YVWXBindViewController with setBfirstTime: and setBFromMsgCenter: NO.
    std::function<std::shared_ptr<UIViewController>(bool firstTime)> makeWXBindViewController;
    // YVWXDirectJumpManager defaultManager jumpQuestionDetailWithQstring: /
    // directlyjumpQuestionDetailWithQstring:
    std::function<void(const std::string&)> jumpQuestionDetailWithQstring;
    std::function<void(const std::string&)> directlyjumpQuestionDetailWithQstring;
    // YVWXDirectJumpManager defaultManager jumpToIdiomGameViewController
    std::function<void()> jumpToIdiomGameViewController;
    // A YVWebViewController with the address, its bottom bar hidden, pushed (animated).
    std::function<void(const std::shared_ptr<UINavigationController>&, const std::string& url)> showWebPage;

    static YVLoginHooks& shared();
    // Back to the default calls (tests).
    static void resetForTesting();
};
