/*
 * Plays WeChat's side of the exchange inside the application's own process. sendReq prepares the
 * possible answers as URLs, then either schedules the one a script chose or shows a screen whose
 * buttons return with them; handleOpenURL parses such a URL back into a response or request for
 * the delegate. registerApp has to come first, because the registered identifier is the scheme of
 * these URLs and both directions refuse without it. The script, the identifier and the records of
 * sent requests sit in one state shared by the whole process.
 */
#include "platform/clients/WeChatClient.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/clients/ClientURL.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/SecureRandom.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"

namespace yv {

namespace {
// Everything that changes is kept in this one struct, so resetForTesting clears a newly added
// field without further work.
struct WeChatShared {
    WeChatClient::Script script;
    std::string appId;
    std::vector<std::string> sentKinds;
    std::vector<std::string> followed;
    WeChatAuthRequest lastAuth;
    WeChatMessageRequest lastMessage;
};
WeChatShared& weChatShared() {
    // Never deleted, so the references that the accessors hand out stay valid until the process
    // ends.
    static auto* s = new WeChatShared();
    return *s;
}

std::string lowerAscii(std::string s) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Each byte becomes two digits, high half first: 0xa7 gives "a7", so 16 bytes give 32 characters.
std::string randomHex(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    SecureRandom::fill(raw.data(), raw.size());
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (auto b : raw) {
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    return out;
}

OutsideApplication::Screen wechatScreen(std::string title, std::vector<std::string> lines) {
    OutsideApplication::Screen screen;
    screen.appName = "微信";
    screen.tintRed = 0.03, screen.tintGreen = 0.76, screen.tintBlue = 0.38;
    screen.title = std::move(title);
    screen.lines = std::move(lines);
    return screen;
}

// Builds a button that runs `first`, when there is one, before going back, so its effect is in
// place when the application gets control. The bundle identifier is read when the button is built,
// not when it is tapped.
OutsideApplication::Button returning(std::string title, bool primary, std::string url,
                                     std::function<void()> first = {}) {
    const std::string source = AppConfig::shared().wechatBundleId;
    return {std::move(title), primary, [url = std::move(url), source, first = std::move(first)] {
                if (first) first();
                OutsideApplication::returnToApplication(url, source);
            }};
}

// The URL carries just three texts. A missing one becomes an empty string, and the thumbnail and
// media object stay unset.
WeChatMediaMessage messageFrom(const ClientURL& parts) {
    WeChatMediaMessage message;
    message.messageExt = parts.value("ext").value_or("");
    message.title = parts.value("title").value_or("");
    message.description = parts.value("description").value_or("");
    return message;
}
}  // namespace

void WeChatMediaMessage::setThumbImage(const UIImage& image) { thumbData = image.pngData(); }

// An empty identifier is refused and leaves the earlier one in place; another non-empty one
// replaces it.
bool WeChatClient::registerApp(const std::string& appId) {
    if (appId.empty()) return false;
    weChatShared().appId = appId;
    return true;
}

const std::string& WeChatClient::registeredAppId() { return weChatShared().appId; }
bool WeChatClient::isWXAppInstalled() { return OutsideApplication::isInstalled(OutsideApplication::App::WeChat); }
bool WeChatClient::isWXAppSupportApi() { return isWXAppInstalled() && weChatShared().script.supportsApi; }
std::string WeChatClient::getWXAppInstallUrl() { return "itms-apps://itunes.apple.com/cn/app/weixin/id000000000"; }
WeChatClient::Script& WeChatClient::script() { return weChatShared().script; }
const std::vector<std::string>& WeChatClient::sentKinds() { return weChatShared().sentKinds; }
const std::vector<std::string>& WeChatClient::followedAccounts() { return weChatShared().followed; }
const WeChatAuthRequest& WeChatClient::lastAuthRequest() { return weChatShared().lastAuth; }
const WeChatMessageRequest& WeChatClient::lastMessageRequest() { return weChatShared().lastMessage; }

// Assigns into the same object, so references obtained earlier stay valid but show the cleared
// contents. The registration goes too, so registerApp is needed again before sendReq.
void WeChatClient::resetForTesting() { weChatShared() = WeChatShared{}; }

// The request's dynamic type picks the branch, and a type not handled here returns false with
// nothing recorded. In each branch a scripted answer takes precedence over the screen. True says
// that the request was taken, not what the user decided.
bool WeChatClient::sendReq(const WeChatBaseRequest& request) {
    auto& s = weChatShared();
    if (s.appId.empty() || !isWXAppSupportApi()) return false;
    const std::string source = AppConfig::shared().wechatBundleId;
    const std::string& appName = BundleInfo::main().displayName;
    const auto& answer = s.script.answer;

    if (auto* auth = dynamic_cast<const WeChatAuthRequest*>(&request)) {
        s.sentKinds.push_back("auth");
        s.lastAuth = *auth;
        // The code is fresh for each request, while the state is copied into all three URLs so
        // that the caller can match the answer. This URL has no errCode, which handleOpenURL reads
        // as 0, success.
        const std::string allow =
            ClientURL::make(s.appId, "oauth", "", {{"code", randomHex(16)}, {"state", auth->state}});
        const std::string refuse = ClientURL::make(
            s.appId, "oauth", "", {{"errCode", std::to_string(WXErrCodeAuthDeny)}, {"state", auth->state}});
        const std::string cancel = ClientURL::make(
            s.appId, "oauth", "", {{"errCode", std::to_string(WXErrCodeUserCancel)}, {"state", auth->state}});
        if (answer) {
            // Any scripted answer other than Allow or Refuse, Send included, counts as a cancel
            // here.
            OutsideApplication::answerLater(s.script.answerDelay,
                                            *answer == Answer::Allow    ? allow
                                            : *answer == Answer::Refuse ? refuse
                                                                        : cancel,
                                            source);
            return true;
        }
        auto screen = wechatScreen("微信登录", {appName + " 申请使用", "获得你的公开信息（昵称、头像等）"});
        screen.buttons = {returning("确认登录", true, allow), returning("拒绝", false, refuse)};
        OutsideApplication::show(std::move(screen));
        return true;
    }
    if (auto* send = dynamic_cast<const WeChatMessageRequest*>(&request)) {
        s.sentKinds.push_back("message");
        s.lastMessage = *send;
        const std::string sent = ClientURL::make(s.appId, "sendresp", "", {{"errCode", std::to_string(WXSuccess)}});
        const std::string cancelled =
            ClientURL::make(s.appId, "sendresp", "", {{"errCode", std::to_string(WXErrCodeUserCancel)}});
        if (answer) {
            // Allow counts as Send, so one script setting can approve every kind of request;
            // Refuse and Cancel both give -2.
            const bool ok = *answer == Answer::Send || *answer == Answer::Allow;
            OutsideApplication::answerLater(s.script.answerDelay, ok ? sent : cancelled, source);
            return true;
        }
        // A scene that is neither the timeline nor the favourites gets the chat title, unknown
        // values included.
        const char* title = send->scene == WXSceneTimeline   ? "分享到朋友圈"
                            : send->scene == WXSceneFavorite ? "添加到收藏"
                                                             : "发送给朋友";
        auto screen =
            wechatScreen(title, send->bText ? std::vector<std::string>{send->text}
                                            : std::vector<std::string>{send->message.title, send->message.description});
        // A plain text never shows a picture, even if its message part holds thumbnail data.
        if (!send->bText && !send->message.thumbData.empty())
            screen.picture = UIImage::imageWithData(send->message.thumbData);
        screen.buttons = {returning("发送", true, sent), returning("取消", false, cancelled)};
        OutsideApplication::show(std::move(screen));
        return true;
    }
    if (auto* profile = dynamic_cast<const WeChatProfileRequest*>(&request)) {
        s.sentKinds.push_back("profile");
        const std::string account = profile->username;
        // Holds a copy of the account because a button may run this long after sendReq returned,
        // when the request may be gone. Following the same account twice adds two entries.
        auto follow = [account] { weChatShared().followed.push_back(account); };
        if (answer) {
            // A scripted follow is recorded at once, before the delay has passed. The empty URL
            // means that no answer reaches handleOpenURL.
            if (*answer == Answer::Allow || *answer == Answer::Send) follow();
            OutsideApplication::answerLater(s.script.answerDelay, "", source);
            return true;
        }
        auto screen = wechatScreen("公众号", {"帐号：" + account});
        screen.buttons = {returning("关注", true, "", follow), returning("返回" + appName, false, "")};
        OutsideApplication::show(std::move(screen));
        return true;
    }
    return false;
}

// The URL's host decides what is built. A null delegate hears nothing, yet the URL still counts as
// handled.
bool WeChatClient::handleOpenURL(const std::string& url, const std::shared_ptr<WeChatClientDelegate>& delegate) {
    auto& s = weChatShared();
    const auto parts = ClientURL::parse(url);
    // The identifier is lowered because it is compared with a parsed scheme: one registered as
    // "WX12ab" is matched as "wx12ab".
    if (s.appId.empty() || parts.scheme != lowerAscii(s.appId)) return false;
    // A missing code counts as 0. Otherwise the whole text must be a number that fits an int: "-4"
    // gives -4, while "4x" and an empty value fail, and the caller then returns false without
    // telling the delegate.
    auto errCode = [&](int& out) {
        const std::string text = parts.value("errCode").value_or("0");
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size();
    };
    if (parts.host == "oauth") {
        WeChatAuthResponse response;
        if (!errCode(response.errCode)) return false;
        // Stays optional, so a refusal without a code can be told from an empty code; a missing
        // state simply becomes empty.
        response.code = parts.value("code");
        response.state = parts.value("state").value_or("");
        if (delegate) delegate->onResp(response);
        return true;
    }
    if (parts.host == "sendresp") {
        WeChatMessageResponse response;
        if (!errCode(response.errCode)) return false;
        if (delegate) delegate->onResp(response);
        return true;
    }
    if (parts.host == "showmessage") {
        WeChatShowMessageRequest request;
        request.message = messageFrom(parts);
        if (delegate) delegate->onReq(request);
        return true;
    }
    // Carries the same fields as "showmessage"; the request's type is what lets the delegate tell
    // a launch from a message.
    if (parts.host == "launch") {
        WeChatLaunchRequest request;
        request.message = messageFrom(parts);
        if (delegate) delegate->onReq(request);
        return true;
    }
    return false;
}

// Takes the full route through the application's URL handling instead of calling the delegate
// directly, and returns that handling's result. It needs a registered identifier but does not ask
// whether WeChat is installed.
bool WeChatClient::simulateIncomingMessage(const std::string& ext, bool launch, const std::string& title,
                                           const std::string& description) {
    auto& s = weChatShared();
    if (s.appId.empty()) return false;
    const std::string url = ClientURL::make(s.appId, launch ? "launch" : "showmessage", "",
                                            {{"ext", ext}, {"title", title}, {"description", description}});
    return UIApplication::sharedApplication()->simulateOpenURL(url, AppConfig::shared().wechatBundleId);
}

}  // namespace yv
