/*
 * Drives the QQ and WeChat clients through a simulated outside application instead of the real
 * ones. A test registers a client, scripts an answer or taps a button on the simulated screen, and
 * sends a request. The answer returns as a URL to the application delegate, which passes it to the
 * client whose bundle id matches the source. That client parses it and calls the ShareLog, which
 * turns it into a line of text to compare. Installation, registration and scripts are static state
 * shared by the clients, so tests set them after a reset and before sending.
 */
#include <gtest/gtest.h>

#include "platform/clients/OutsideApplication.h"
#include "platform/clients/QQShareClient.h"
#include "platform/clients/WeChatClient.h"
#include "platform/foundation/Config.h"
#include "platform/graphics/UIImage.h"
#include "tests/platform/clients/ClientsTestSupport.h"

using clientstest::advance;
using yv::OutsideApplication;
using yv::QQShareClient;
using yv::WeChatClient;

namespace {
// What the QQ share client and the WeChat client call back, as lines.
class ShareLog : public NSObject, public yv::QQShareClientDelegate, public yv::WeChatClientDelegate {
public:
    // Lines stay in order of arrival. Tests compare the whole vector, so a repeated or unexpected
    // callback fails them too.
    std::vector<std::string> events;
    // The result is appended as it came, so type 2 with result -4 reads "qq:2:-4".
    void onResp(const yv::QQBaseResponse& r) override {
        events.push_back("qq:" + std::to_string(r.type) + ":" + r.result);
    }
    using yv::QQShareClientDelegate::onReq;
    // Declaring this overload alone would hide the QQ delegate's onReq, which is why the
    // using-declaration precedes it. The concrete request type picks the prefix; a request of
    // another type adds no line.
    void onReq(const yv::WeChatBaseRequest& r) override {
        if (auto* show = dynamic_cast<const yv::WeChatShowMessageRequest*>(&r))
            events.push_back("show:" + show->message.messageExt);
        else if (auto* launch = dynamic_cast<const yv::WeChatLaunchRequest*>(&r))
            events.push_back("launch:" + launch->message.messageExt);
    }
    // Only the presence of the authorization code is logged, so expectations don't depend on its
    // value. The state is logged in full to show that it came back unchanged. Any other response
    // is reduced to its error code.
    void onResp(const yv::WeChatBaseResponse& r) override {
        if (auto* auth = dynamic_cast<const yv::WeChatAuthResponse*>(&r))
            events.push_back("auth:" + std::to_string(r.errCode) + ":" + (auth->code ? "code" : "none") + ":" +
                             auth->state);
        else
            events.push_back("send:" + std::to_string(r.errCode));
    }
};

// The defaults make a message the client accepts; passing an empty address gives the
// invalid-content case.
std::shared_ptr<yv::QQNewsObject> news(std::string url = "http://127.0.0.1/q/1", std::string title = "标题") {
    return std::make_shared<yv::QQNewsObject>(std::move(url), std::move(title), "描述", std::vector<uint8_t>{});
}

// An application whose URL handling hands QQ's and WeChat's URLs to their clients.
class SharingApp : public clientstest::RecordingAppDelegate {
public:
    std::shared_ptr<ShareLog> share = std::make_shared<ShareLog>();
    // Keeps what the matching client returned, and stays false when the source matches neither
    // bundle id.
    bool handled = false;
    bool applicationOpenURLSourceApplicationAnnotation(UIApplication* app, const std::string& url,
                                                       const std::string& source, const nlohmann::json& a) override {
        // The base class runs first because the tests read lastSource and openedURLs, which this
        // class does not fill itself.
        RecordingAppDelegate::applicationOpenURLSourceApplicationAnnotation(app, url, source, a);
        const auto& config = yv::AppConfig::shared();
        // The sending application's bundle id chooses the client, not the scheme of the URL.
        if (source == config.wechatBundleId) handled = WeChatClient::handleOpenURL(url, share);
        if (source == config.qqBundleId) handled = QQShareClient::handleOpenURL(url, share);
        // True even when the client refused the URL, so tests have to look at handled instead.
        return true;
    }
};

// The delegate is set before the simulated launch so that it receives the launch. The log is then
// cleared, so its first entry comes from what the test does.
std::shared_ptr<SharingApp> sharingApp() {
    auto app = std::make_shared<SharingApp>();
    UIApplication::sharedApplication()->setDelegate(app);
    UIApplication::sharedApplication()->simulateLaunch();
    app->log.clear();
    return app;
}
}  // namespace

TEST(QQShareClient, SendResultCodes) {
    struct Case {
        const char* name;
        // The rows below fill these by position, so reordering them silently changes the cases.
        // The last one selects sendToQZone instead of sendToChat.
        bool registered, installed, supportsApi, sendFails, qzone;
        std::shared_ptr<yv::QQApiObject> message;
        int32_t code;
    };
    // Text and image are refused for QZone, while the same text object goes out to a chat: the
    // refusal depends on the destination, not on the message.
    auto text = std::make_shared<yv::QQTextObject>("纯文本");
    auto image = std::make_shared<yv::QQImageObject>(std::vector<uint8_t>{1, 2, 3});
    const Case cases[] = {
        {"sent to a chat", true, true, true, false, false, news(), QQShareClient::kSent},
        {"sent to QZone", true, true, true, false, true, news(), QQShareClient::kSent},
        {"not registered", false, true, true, false, false, news(), QQShareClient::kAppNotRegistered},
        {"QQ not installed", true, false, true, false, false, news(), QQShareClient::kQQNotInstalled},
        {"interface not supported", true, true, false, false, false, news(), QQShareClient::kApiNotSupported},
        {"no content", true, true, true, false, false, nullptr, QQShareClient::kMessageContentNull},
        {"news without address", true, true, true, false, false, news(""), QQShareClient::kMessageContentInvalid},
        {"plain text to QZone", true, true, true, false, true, text, QQShareClient::kQZoneNotSupportText},
        {"a picture to QZone", true, true, true, false, true, image, QQShareClient::kQZoneNotSupportImage},
        {"plain text to a chat", true, true, true, false, false, text, QQShareClient::kSent},
        {"QQ cannot be opened", true, true, true, true, false, news(), QQShareClient::kSendFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QQShareClient::resetForTesting();
        OutsideApplication::resetForTesting();
        // Set after the reset, so that each row states its own installation instead of inheriting
        // the previous row's.
        OutsideApplication::setInstalled(OutsideApplication::App::QQ, c.installed);
        // Constructing the client is what registers the application id. It is declared outside the
        // condition so that it lives until the send; an unregistered row leaves it null.
        std::shared_ptr<QQShareClient> client;
        if (c.registered) client = std::make_shared<QQShareClient>("100000001");
        QQShareClient::script().supportsApi = c.supportsApi;
        QQShareClient::script().sendFails = c.sendFails;
        QQShareClient::script().answer = QQShareClient::Answer::Sent;
        const yv::QQSendRequest request{c.message};
        EXPECT_EQ(c.qzone ? QQShareClient::sendToQZone(request) : QQShareClient::sendToChat(request), c.code);
        // Any code but kSent must leave nothing recorded, including kSendFailed, where the request
        // itself was valid.
        EXPECT_EQ(QQShareClient::sent().size(), c.code == QQShareClient::kSent ? 1u : 0u);
    }
}

// Checks the whole return path once per answer: Sent arrives as "qq:2:0" and Cancelled as
// "qq:2:-4".
TEST(QQShareClient, TheAnswerComesBackThroughTheApplicationsURLHandling) {
    for (const auto answer : {QQShareClient::Answer::Sent, QQShareClient::Answer::Cancelled}) {
        clientstest::resetAll();
        auto app = sharingApp();
        auto client = std::make_shared<QQShareClient>("100000001");
        QQShareClient::script().answer = answer;
        ASSERT_EQ(QQShareClient::sendToChat({news()}), 0);
        // The send only reports that the request went out; the answer is delivered while the clock
        // advances.
        advance(1);
        EXPECT_TRUE(app->handled);
        EXPECT_EQ(app->lastSource, yv::AppConfig::shared().qqBundleId);
        EXPECT_EQ(app->share->events,
                  (std::vector<std::string>{answer == QQShareClient::Answer::Sent ? "qq:2:0" : "qq:2:-4"}));
        EXPECT_EQ(app->openedURLs.at(0).find("localhost"), std::string::npos)
            << "a share answer never reads as a quick-login answer";
    }
    // URLs that are not the registered application's answers.
    auto share = std::make_shared<ShareLog>();
    // In turn: another application id, another host, a type that is not a number, and text without
    // a scheme. The client made in the loop is out of scope by now, but its registration must
    // still hold for the accepted URL further down.
    for (const std::string& url :
         std::vector<std::string>{"qqshare999://shareresult?type=2&result=0", "qqshare100000001://other?type=2",
                                  "qqshare100000001://shareresult?type=two&result=0", "nothing"})
        EXPECT_FALSE(QQShareClient::handleOpenURL(url, share)) << url;
    // The return value tells whether the URL was recognized, not whether anybody was told.
    EXPECT_TRUE(QQShareClient::handleOpenURL("qqshare100000001://shareresult?type=2&result=0", nullptr))
        << "no delegate: nothing to tell";
    EXPECT_TRUE(share->events.empty());
}

// No answer is scripted here, so the simulated screen waits for a tap.
TEST(QQShareClient, TheQQApplicationsShareScreen) {
    auto app = sharingApp();
    auto client = std::make_shared<QQShareClient>("100000001");
    // 4 x 4 needs exactly 16 pixels. This gives the message real PNG data as its preview, where
    // news() passes none.
    auto icon = UIImage::imageWithPixels(4, 4, std::vector<uint32_t>(16, 0xFF3366CC));
    ASSERT_EQ(QQShareClient::sendToQZone(
                  {std::make_shared<yv::QQNewsObject>("http://127.0.0.1/q/2", "一个问题", "描述", icon->pngData())}),
              0);
    // Runs the work already due without moving the clock; the screen is checked only after that.
    advance(0);
    EXPECT_EQ(OutsideApplication::showingTitle(), "分享到QQ空间");
    EXPECT_EQ(UIApplication::sharedApplication()->applicationState(), UIApplicationState::Background);
    // The tap delivers the answer and reactivates the application at once, so no advance follows.
    EXPECT_TRUE(OutsideApplication::tapButton("取消"));
    EXPECT_EQ(app->share->events, (std::vector<std::string>{"qq:2:-4"}));
    EXPECT_EQ(UIApplication::sharedApplication()->applicationState(), UIApplicationState::Active);
}

TEST(WeChatClient, NotInstalledByDefaultAndNothingGoesOut) {
    EXPECT_FALSE(WeChatClient::isWXAppInstalled());
    EXPECT_FALSE(WeChatClient::isWXAppSupportApi());
    // Registration succeeds without WeChat installed; it is the send that fails.
    EXPECT_TRUE(WeChatClient::registerApp(yv::AppConfig::shared().wechatAppId));
    EXPECT_FALSE(WeChatClient::sendReq(yv::WeChatAuthRequest{}));
    EXPECT_FALSE(WeChatClient::getWXAppInstallUrl().empty());

    OutsideApplication::setInstalled(OutsideApplication::App::WeChat, true);
    // Installation belongs to OutsideApplication and survives this reset, which leaves
    // registration as the only unmet condition.
    WeChatClient::resetForTesting();  // forgets the registration
    EXPECT_TRUE(WeChatClient::isWXAppInstalled());
    EXPECT_FALSE(WeChatClient::sendReq(yv::WeChatAuthRequest{})) << "not registered";
    WeChatClient::registerApp("wx1");
    // Now installed and registered, so only the unsupported interface can refuse the request.
    WeChatClient::script().supportsApi = false;
    EXPECT_FALSE(WeChatClient::sendReq(yv::WeChatAuthRequest{})) << "too old";
    EXPECT_TRUE(WeChatClient::sentKinds().empty());
}

TEST(WeChatClient, AnswersComeBackThroughTheApplicationsURLHandling) {
    struct Case {
        const char* name;
        // Selects the request to build and is also the entry expected in sentKinds.
        std::string kind;
        WeChatClient::Answer answer;
        std::string event;
    };
    const Case cases[] = {
        {"authorization allowed", "auth", WeChatClient::Answer::Allow, "auth:0:code:login_for_wx"},
        {"authorization refused", "auth", WeChatClient::Answer::Refuse, "auth:-4:none:login_for_wx"},
        {"authorization cancelled", "auth", WeChatClient::Answer::Cancel, "auth:-2:none:login_for_wx"},
        {"message sent", "message", WeChatClient::Answer::Send, "send:0"},
        {"message cancelled", "message", WeChatClient::Answer::Cancel, "send:-2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clientstest::resetAll();
        // WeChat starts out not installed, so every pass has to install it again after the reset.
        // The QQ tests above send without such a step.
        OutsideApplication::setInstalled(OutsideApplication::App::WeChat, true);
        auto app = sharingApp();
        WeChatClient::registerApp("wx0000000000000001");
        WeChatClient::script().answer = c.answer;
        if (c.kind == "auth") {
            yv::WeChatAuthRequest auth;
            auth.scope = "snsapi_userinfo";
            // Must equal the last part of the expected auth lines, since the answer carries the
            // state back.
            auth.state = "login_for_wx";
            ASSERT_TRUE(WeChatClient::sendReq(auth));
        } else {
            yv::WeChatMessageRequest send;
            send.message.title = "标题";
            send.message.mediaObject = yv::WeChatWebpageObject{"http://127.0.0.1/q/1"};
            send.scene = yv::WXSceneTimeline;
            ASSERT_TRUE(WeChatClient::sendReq(send));
        }
        advance(1);
        EXPECT_EQ(app->share->events, (std::vector<std::string>{c.event}));
        EXPECT_EQ(app->lastSource, yv::AppConfig::shared().wechatBundleId);
        // Only the ends of the log are compared, which leaves open what the URL handling adds
        // between them.
        EXPECT_EQ(app->log.front(), "background");
        EXPECT_EQ(app->log.back(), "active");
        EXPECT_EQ(WeChatClient::sentKinds(), (std::vector<std::string>{c.kind}));
    }
}

TEST(WeChatClient, ProfileScreenIncomingMessagesAndForeignURLs) {
    OutsideApplication::setInstalled(OutsideApplication::App::WeChat, true);
    auto app = sharingApp();
    WeChatClient::registerApp("wx0000000000000001");

    yv::WeChatProfileRequest profile;
    profile.username = "gh_0123456789ab";
    ASSERT_TRUE(WeChatClient::sendReq(profile));
    advance(0);
    EXPECT_EQ(OutsideApplication::showingTitle(), "公众号");
    // Following an account records it and returns to the application without an answer URL, so the
    // complete log is just the three state changes.
    EXPECT_TRUE(OutsideApplication::tapButton("关注"));
    EXPECT_EQ(WeChatClient::followedAccounts(), (std::vector<std::string>{"gh_0123456789ab"}));
    EXPECT_EQ(app->log, (std::vector<std::string>{"background", "foreground", "active"})) << "back without a URL";

    struct Case {
        std::string ext;
        // True makes the message arrive as a launch request, false as a show-message request.
        bool launch;
        std::string event;
    };
    // The texts contain &, =, ?, # and spaces, which have a meaning in URLs, and must still arrive
    // unchanged. An empty text still produces a callback.
    const Case cases[] = {
        {"action=poemgame", false, "show:action=poemgame"},
        {"action=qudetail&qid=12&aid=3", false, "show:action=qudetail&qid=12&aid=3"},
        {"诗词 & 问答 #?", true, "launch:诗词 & 问答 #?"},
        {"", false, "show:"},
    };
    for (const auto& c : cases) {
        // One application serves all rows, so earlier lines have to go before the exact
        // comparison.
        app->share->events.clear();
        EXPECT_TRUE(WeChatClient::simulateIncomingMessage(c.ext, c.launch));
        EXPECT_EQ(app->share->events, (std::vector<std::string>{c.event}));
    }

    auto share = std::make_shared<ShareLog>();
    // In turn: another application id, an unknown host, an error code that is not a number, an
    // empty one, and a foreign scheme. None may reach the delegate.
    for (const std::string& url : std::vector<std::string>{"wx999://oauth?code=1", "wx0000000000000001://unknown",
                                                           "wx0000000000000001://sendresp?errCode=x",
                                                           "wx0000000000000001://sendresp?errCode=", "tel:10086"})
        EXPECT_FALSE(WeChatClient::handleOpenURL(url, share)) << url;
    EXPECT_TRUE(share->events.empty());
}

TEST(WeChatClient, TheAuthorizationScreen) {
    OutsideApplication::setInstalled(OutsideApplication::App::WeChat, true);
    auto app = sharingApp();
    WeChatClient::registerApp("wx0000000000000001");
    yv::WeChatAuthRequest auth;
    auth.state = "s1";
    ASSERT_TRUE(WeChatClient::sendReq(auth));
    advance(0);
    EXPECT_EQ(OutsideApplication::showingTitle(), "微信登录");
    // An unknown button title is reported as false and leaves the screen open, as the next tap
    // shows.
    EXPECT_FALSE(OutsideApplication::tapButton("不存在"));
    EXPECT_TRUE(OutsideApplication::tapButton("确认登录"));
    EXPECT_EQ(app->share->events, (std::vector<std::string>{"auth:0:code:s1"}));
    // Answering also closes the outside application's window.
    EXPECT_FALSE(OutsideApplication::window());
}
