#pragma once
// The WeChat client link stand-in. WeChat is not installed unless the configuration says so
// (yv::OutsideApplication::setInstalled changes it).
//
// sendReq opens the WeChat stand-in with the request (false when the application has not
// registered, WeChat is not installed or does not support the interface): its screen asks the
// user (in tests a scripted answer), then WeChat returns to the application with a URL of the
// registered identifier's scheme from WeChat's bundle identifier:
//   authorization  "<appId>://oauth?code=<code>&state=<state>", refused "…?errCode=-4&state=…"
//   message        "<appId>://sendresp?errCode=<0 sent, -2 cancelled>"
//   profile        no URL: WeChat only hands the front back
// WeChat also opens the application by itself with a message of the application
// ("<appId>://showmessage?ext=…&title=…&description=…", or "launch" for a launch), see
// simulateIncomingMessage. handleOpenURL turns such a URL into an answer or a request for the
// delegate it is given. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clients/WeChatMessages.h"

namespace yv {

class WeChatClientDelegate {
public:
    virtual ~WeChatClientDelegate() = default;
    virtual void onReq(const WeChatBaseRequest& request) {}
    virtual void onResp(const WeChatBaseResponse& response) {}
};

class WeChatClient {
public:
    static bool registerApp(const std::string& appId);
    static const std::string& registeredAppId();
    static bool isWXAppInstalled();
    static bool isWXAppSupportApi();
    // Where WeChat is installed from (an App Store address).
    static std::string getWXAppInstallUrl();
    static bool sendReq(const WeChatBaseRequest& request);
    static bool handleOpenURL(const std::string& url, const std::shared_ptr<WeChatClientDelegate>& delegate);

    // Scripting (tests and the demo's command line).
    enum class Answer { Allow, Refuse, Cancel, Send };
    struct Script {
        bool supportsApi = true;
        // WeChat's answer without its screen: Allow or Refuse an authorization, Send or Cancel
        // a message; none: the screen shows.
        std::optional<Answer> answer;
        double answerDelay = 0.5;
    };
    static Script& script();
    // Requests sent so far, in order ("auth", "message", "profile").
    static const std::vector<std::string>& sentKinds();
    // The last authorization request and the last message request sent (empty ones before).
    static const WeChatAuthRequest& lastAuthRequest();
    static const WeChatMessageRequest& lastMessageRequest();
    // The public accounts the user followed from a profile screen.
    static const std::vector<std::string>& followedAccounts();
    // WeChat opens the application with a message whose extra text is `ext` (a launch when
    // `launch`); answers what the application's URL handling answers.
    static bool simulateIncomingMessage(const std::string& ext, bool launch = false, const std::string& title = "",
                                        const std::string& description = "");
    static void resetForTesting();
};

}  // namespace yv
