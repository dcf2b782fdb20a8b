// Fuzzes the readers of URLs that open the application: the input is one URL, read the way the
// application delegate reads it (its parts), then by every client that takes URLs from another
// application: WeChat's answers and messages, the QQ share answers and the QQ quick-login answer
// (with a quick login waiting for it), and by the question-link reader that the application's own
// "qudetail" links and WeChat's messages reach. The harness plays the other applications: their
// screens are the view layer's, which it does not link. The delegate's dispatch itself needs the
// whole application library to link; see docs/decisions/build.md. Beyond "no crash, no sanitizer
// report":
// - the client URL reader and writer agree: writing what was read and reading it again gives
//   the same parts, and escaping any text then unescaping it gives the text back;
// - a URL a client takes reaches its delegate exactly once, one it refuses never;
// - a quick-login answer signs in only the QQ number of the waiting quick login's own grant;
// - a question link's photo (which the login screen loads) is an http(s) address of one of the
//   service's hosts, and libcurl, which would load it, finds the same host in it.
#include <curl/curl.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Yovenaiphone/shell/YVWXDirectJumpManager.h"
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

// The host libcurl would connect to for the address, in lower case; none when it refuses it.
std::optional<std::string> curlHost(const std::string& address) {
    CURLU* u = curl_url();
    std::optional<std::string> host;
    char* part = nullptr;
    if (curl_url_set(u, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
        host = part;
        for (auto& c : *host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (host->size() > 2 && host->front() == '[' && host->back() == ']') *host = host->substr(1, host->size() - 2);
    }
    curl_free(part);
    curl_url_cleanup(u);
    return host;
}

void checkQuestionLink(const std::string& text) {
    const auto link = YVWXDirectJumpManager::parseQuestionLink(text);
    if (!link || !link->photo) return;
    const std::string& photo = *link->photo;
    YV_FUZZ_CHECK(photo.starts_with("http://") || photo.starts_with("https://"), photo);
    const auto parts = yv::URLComponents::parse(photo);
    YV_FUZZ_CHECK(parts.has_value(), photo);
    const auto host = curlHost(photo);
    if (host) YV_FUZZ_CHECK(*host == parts->host, photo + "\nlibcurl's host: " + *host + "\nours: " + parts->host);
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

    // The delegate's first step: the application's own "qudetail" link hands its query on.
    if (const auto components = yv::URLComponents::parse(url)) checkQuestionLink(components->query);
    // A WeChat message's text ("action=qudetail&qid=…") is read the same way.
    checkQuestionLink(url);

    // The reader every client uses.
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
