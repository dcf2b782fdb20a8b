// Fuzzes the readers of URLs that open the application: the input is one URL, read the way the
// application delegate reads it (its parts), then by every client that takes URLs from another
// application: WeChat's answers and messages, the QQ share answers and the QQ quick-login answer
// (with a quick login waiting for it). The harness plays the other applications: their screens
// are the view layer's, which it does not link. The delegate's dispatch itself and the
// question-link reader of the application's own "qudetail" links need the whole application
// library to link; see docs/decisions/build.md. Beyond "no crash, no sanitizer report":
// - the client URL reader and writer agree: writing what was read and reading it again gives
//   the same parts, and escaping any text then unescaping it gives the text back;
// - a URL a client takes reaches its delegate exactly once, one it refuses never;
// - a quick-login answer signs in only the QQ number of the waiting quick login's own grant.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/clients/ClientURL.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/clients/QQLoginClient.h"
#include "platform/clients/QQShareClient.h"
#include "platform/clients/WeChatClient.h"
#include "platform/foundation/Config.h"
#include "platform/net/URLComponents.h"

namespace {
constexpr const char* kWeChatAppId = "wx0000000000000001";
constexpr const char* kQQAppId = "100000001";
constexpr const char* kQuickLoginScheme = "yovenaqq";

struct WeChatRecorder : yv::WeChatClientDelegate {
    int calls = 0;
    void onReq(const yv::WeChatBaseRequest&) override { ++calls; }
    void onResp(const yv::WeChatBaseResponse&) override { ++calls; }
};
struct QQRecorder : yv::QQShareClientDelegate {
    int calls = 0;
    void onResp(const yv::QQBaseResponse&) override { ++calls; }
};

std::vector<std::pair<std::string, std::string>> pairsOf(const yv::ClientURL& u) {
    return {u.query.begin(), u.query.end()};
}

std::unique_ptr<yv::QQLoginClient>& qqLogin() {
    static std::unique_ptr<yv::QQLoginClient> client;
    return client;
}
}  // namespace

// The other applications: installed, and leaving for them does nothing (the input is their answer).
namespace yv {
bool OutsideApplication::isInstalled(App) { return true; }
void OutsideApplication::setInstalled(App, bool) {}
void OutsideApplication::show(Screen) {}
void OutsideApplication::answerLater(double, std::string, std::string) {}
void OutsideApplication::returnToApplication(const std::string&, const std::string&) {}
}  // namespace yv

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    yv::WeChatClient::registerApp(kWeChatAppId);
    static yv::QQShareClient share(kQQAppId);
    qqLogin() = std::make_unique<yv::QQLoginClient>("1.0");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);

    // The delegate's first step, and the reader every client uses.
    yv::URLComponents::parse(url);
    const auto parts = yv::ClientURL::parse(url);
    if (!parts.scheme.empty()) {
        const auto again =
            yv::ClientURL::parse(yv::ClientURL::make(parts.scheme, parts.host, parts.path, pairsOf(parts)));
        YV_FUZZ_CHECK(again.scheme == parts.scheme && again.host == parts.host && again.path == parts.path &&
                          again.query == parts.query,
                      url);
    }
    YV_FUZZ_CHECK(yv::ClientURL::unescape(yv::ClientURL::escape(url)) == url, url);

    auto wechat = std::make_shared<WeChatRecorder>();
    const bool wechatTook = yv::WeChatClient::handleOpenURL(url, wechat);
    YV_FUZZ_CHECK(wechat->calls == (wechatTook ? 1 : 0), url);

    auto share = std::make_shared<QQRecorder>();
    const bool shareTook = yv::QQShareClient::handleOpenURL(url, share);
    YV_FUZZ_CHECK(share->calls == (shareTook ? 1 : 0), url);

    // A quick login waits for the QQ application's answer; the input is read as that answer.
    auto& client = *qqLogin();
    YV_FUZZ_CHECK(client.quickLogin(0, 0, kQuickLoginScheme));
    int32_t action = -1;
    uint64_t uin = 1;
    const int32_t result = client.decodeQuickLoginResult(url, action, uin);
    // Result 0 with another action (a cancel) signs nobody in either.
    if (result == yv::QQLoginClient::kResultOK && action == yv::QQLoginClient::kActionLogin)
        YV_FUZZ_CHECK(std::to_string(uin) == parts.value("uin").value_or(""), url);
    else
        YV_FUZZ_CHECK(uin == 0, url);
    return 0;
}
