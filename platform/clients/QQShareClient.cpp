#include "platform/clients/QQShareClient.h"

#include <charconv>

#include "platform/clients/ClientURL.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/foundation/Config.h"
#include "platform/graphics/UIImage.h"

namespace yv {

namespace {
struct ShareState {
    QQShareClient::Script script;
    std::string registeredAppId;
    std::vector<QQShareClient::Sent> sent;
};
// Allocated once and never deleted, so it stays usable during static destruction at exit.
ShareState& shareState() {
    static auto* s = new ShareState();
    return *s;
}
constexpr const char* kResponseHost = "shareresult";
}  // namespace

// Sends and URL matching use the shared id, not appId_, so the client constructed last decides it
// for all instances.
QQShareClient::QQShareClient(std::string appId) : appId_(std::move(appId)) { shareState().registeredAppId = appId_; }

QQShareClient::Script& QQShareClient::script() { return shareState().script; }
const std::vector<QQShareClient::Sent>& QQShareClient::sent() { return shareState().sent; }
// This clears the app id too: an existing client gets kAppNotRegistered until another is
// constructed.
void QQShareClient::resetForTesting() { shareState() = ShareState{}; }

int32_t QQShareClient::sendToChat(const QQSendRequest& request) { return send(request, false); }
int32_t QQShareClient::sendToQZone(const QQSendRequest& request) { return send(request, true); }

// The first failing check decides the code, and a refused request is not recorded.
int32_t QQShareClient::send(const QQSendRequest& request, bool qzone) {
    auto& s = shareState();
    if (s.registeredAppId.empty()) return kAppNotRegistered;
    if (!OutsideApplication::isInstalled(OutsideApplication::App::QQ)) return kQQNotInstalled;
    if (!s.script.supportsApi) return kApiNotSupported;
    if (!request.message) return kMessageContentNull;
    auto news = std::dynamic_pointer_cast<QQNewsObject>(request.message);
    if (qzone && std::dynamic_pointer_cast<QQTextObject>(request.message)) return kQZoneNotSupportText;
    if (qzone && std::dynamic_pointer_cast<QQImageObject>(request.message)) return kQZoneNotSupportImage;
    if (news && (news->url.empty() || news->title.empty())) return kMessageContentInvalid;
    if (!news && !std::dynamic_pointer_cast<QQTextObject>(request.message) &&
        !std::dynamic_pointer_cast<QQImageObject>(request.message))
        return kMessageTypeInvalid;
    if (s.script.sendFails) return kSendFailed;

    // Recorded before any answer, so a share the user then cancels is still in the list.
    s.sent.push_back({qzone ? "qzone" : "chat", request.message});
    const auto& config = AppConfig::shared();
    const std::string scheme = "qqshare" + s.registeredAppId;
    // With the app id "123" the scheme is "qqshare123", which handleOpenURL rebuilds to recognise
    // the answer.
    const std::string sentURL = ClientURL::make(scheme, kResponseHost, "", {{"type", "2"}, {"result", "0"}});
    const std::string cancelledURL = ClientURL::make(
        scheme, kResponseHost, "", {{"type", "2"}, {"result", "-4"}, {"error_description", "用户取消"}});
    if (s.script.answer) {
        OutsideApplication::answerLater(s.script.answerDelay, *s.script.answer == Answer::Sent ? sentURL : cancelledURL,
                                        config.qqBundleId);
        return kSent;
    }
    OutsideApplication::Screen screen;
    screen.appName = "QQ";
    screen.tintRed = 0.07, screen.tintGreen = 0.72, screen.tintBlue = 0.96;
    screen.title = qzone ? "分享到QQ空间" : "发送给QQ好友";
    if (news) {
        screen.lines = {news->title, news->description};
        if (!news->previewImageData.empty()) screen.picture = UIImage::imageWithData(news->previewImageData);
    } else if (auto text = std::dynamic_pointer_cast<QQTextObject>(request.message)) {
        screen.lines = {text->text};
    } else if (auto image = std::dynamic_pointer_cast<QQImageObject>(request.message)) {
        screen.picture = UIImage::imageWithData(image->data);
    }
    const std::string source = config.qqBundleId;
    // The strings are captured by value because the buttons can be pressed after this function has
    // returned.
    screen.buttons = {
        {"发送", true, [sentURL, source] { OutsideApplication::returnToApplication(sentURL, source); }},
        {"取消", false, [cancelledURL, source] { OutsideApplication::returnToApplication(cancelledURL, source); }}};
    OutsideApplication::show(std::move(screen));
    return kSent;
}

bool QQShareClient::handleOpenURL(const std::string& url, const std::shared_ptr<QQShareClientDelegate>& delegate) {
    auto& s = shareState();
    const auto parts = ClientURL::parse(url);
    // Without the empty check, a bare "qqshare" scheme would match when no id is registered.
    if (s.registeredAppId.empty() || parts.scheme != "qqshare" + s.registeredAppId || parts.host != kResponseHost)
        return false;
    QQBaseResponse response;
    const std::string type = parts.value("type").value_or("");
    // The whole value must be a number: "2" passes, while "2x", an empty or missing type and an
    // overflowing one are rejected.
    const auto [end, ec] = std::from_chars(type.data(), type.data() + type.size(), response.type);
    if (ec != std::errc() || end != type.data() + type.size()) return false;
    response.result = parts.value("result").value_or("");
    response.errorDescription = parts.value("error_description").value_or("");
    if (delegate) delegate->onResp(response);
    return true;
}

}  // namespace yv
