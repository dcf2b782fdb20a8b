// The WeChat and QQ sending glue (shares, their reports and answers, WeChat's incoming messages),
// the public-account check, the binding introduction with its confirmation page, and the WeChat
// jump login page.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Yovenaiphone/detail/YVPublicInfoViewController.h"
#include "Yovenaiphone/login/YVJumpLoginViewController.h"
#include "Yovenaiphone/login/YVWXBindViewController.h"
#include "Yovenaiphone/services/QLWeiXinLoginManager.h"
#include "Yovenaiphone/services/YVLoginHooks.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVWXBindManager.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/clients/QQShareClient.h"
#include "platform/clients/WeChatClient.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITouchSimulation.h"
#include "service/src/DemoService.h"
#include "tests/Yovenaiphone/login/LoginTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

using namespace logintest;
using Glue = QLWeiXinLoginManager;

namespace {
std::shared_ptr<Glue> glue() { return Glue::sharedInstance(); }

class Sharing : public ::testing::Test {
protected:
    void SetUp() override {
        yv::AppConfig::shared().apiServer = api.baseURL();
        // Any path without a reply of its own gets a status of 0, so share reports succeed without
        // each test preparing them.
        api.setDefaultReply(testenv::TestServer::Reply::text("<yovena><result><status>0</status></result></yovena>"));
        shareClient = std::make_shared<yv::QQShareClient>("100000001");
        yv::QQShareClient::script().answer = yv::QQShareClient::Answer::Sent;
        recorder = Recorder::start();
    }
    // Outstanding requests finish first, and the callbacks they queued on the main loop run next.
    // The server and the recorder are members and are destroyed only after this, so late callbacks
    // still find them alive.
    void TearDown() override {
        yv::HTTPClient::waitUntilAllOperationsAreFinished(10);
        yv::RunLoop::main().runUntilIdle();
    }
    // The "subtype"s of the share reports the service received, after waiting for `count`.
    std::vector<std::string> reports(size_t count) {
        // `count` is the number of requests expected in all. If fewer arrive within the time
        // given, the list comes out shorter and the caller's comparison fails.
        api.waitForRequests(count, 5);
        std::vector<std::string> out;
        // Only reports of the type "share" are kept. One without a subtype is listed as "?", so it
        // shows up in the comparison and does not vanish.
        for (auto& r : api.requestsTo("/front/report"))
            if (r.queryValue("type") == "share") out.push_back(r.queryValue("subtype").value_or("?"));
        // The reports travel side by side: their order of arrival is not the order sent.
        std::sort(out.begin(), out.end());
        return out;
    }
    testenv::TestServer api;
    std::shared_ptr<yv::QQShareClient> shareClient;
    std::shared_ptr<Recorder> recorder;
};
}  // namespace

TEST_F(Sharing, WeChatTextsAreCutAtACharacterBoundary) {
    yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::WeChat, true);
    yv::WeChatClient::script().answer = yv::WeChatClient::Answer::Send;
    // 127 units leave room for exactly one more below the title's limit of 128, which is where the
    // cut is tested.
    const std::string a127(127, 'a');
    struct Case {
        std::string title, description;
        size_t titleUnits, descriptionUnits;
    };
    // The limits are 128 UTF-16 units for the title and 512 for the description. The emoji would
    // end at 127 + 2 = 129, so the title stops at 127; likewise 511 + 2 = 513 leaves 511. "字"
    // takes one unit in UTF-16 though three bytes in UTF-8, so it just fits at 128 and only the
    // "b" is cut.
    const std::vector<Case> cases = {
        {std::string(128, 't'), std::string(512, 'd'), 128, 512},
        {std::string(129, 't'), std::string(513, 'd'), 128, 512},
        // An emoji (two units) across the limit goes whole.
        {a127 + "😀", std::string(511, 'd') + "😀", 127, 511},
        {a127 + "字b", "说明", 128, 2},
    };
    for (const auto& c : cases) {
        glue()->shareWeixinLinkWithTitleWithDescriptionWithWebUrl(c.title, c.description, "http://x/q?id=1&a=中");
        const auto& sent = yv::WeChatClient::lastMessageRequest();
        EXPECT_EQ(yv::Text::utf16Length(sent.message.title), c.titleUnits);
        EXPECT_EQ(yv::Text::utf16Length(sent.message.description), c.descriptionUnits);
        EXPECT_TRUE(yv::Text::isValidUTF8(sent.message.title));
        // The sent title is a plain beginning of the given one: a cut adds no mark such as an
        // ellipsis.
        EXPECT_TRUE(c.title.starts_with(sent.message.title));
        EXPECT_EQ(sent.scene, yv::WXSceneSession);
        EXPECT_FALSE(sent.bText);
        ASSERT_TRUE(sent.message.mediaObject);
        EXPECT_EQ(sent.message.mediaObject->webpageUrl, "http://x/q?id=1&a=中") << "the link goes unchanged";
    }
    glue()->shareWeixinFCLinkWithTitleWithDescriptionWithWebUrl("t", "d", "http://x");
    EXPECT_EQ(yv::WeChatClient::lastMessageRequest().scene, yv::WXSceneTimeline);
    // One report for each case and one for the timeline share, five in all. After sorting,
    // "Weixin" stands before "WeixinFC".
    EXPECT_EQ(reports(cases.size() + 1),
              (std::vector<std::string>{"Weixin", "Weixin", "Weixin", "Weixin", "WeixinFC"}));
}

TEST_F(Sharing, WeChatAbsentOrUnableToSend) {
    // Absent: only the notification, no request, no report.
    glue()->shareWeixinLinkWithTitleWithDescriptionWithWebUrl("t", "d", "http://x");
    EXPECT_EQ(recorder->loginNames(), std::vector<std::string>{Glue::kNoWXInstalledNotification});
    EXPECT_TRUE(yv::WeChatClient::sentKinds().empty());
    // Present but the send is refused: the report goes all the same.
    yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::WeChat, true);
    // WeChat is installed but does not support the call, so the share gets past the check for an
    // absent WeChat and fails only at the sending.
    yv::WeChatClient::script().supportsApi = false;
    glue()->shareWeixinFCLinkWithTitleWithDescriptionWithWebUrl("t", "d", "http://x");
    // The list holds all reports received so far. A report for the first share, made without
    // WeChat, would appear here as "Weixin".
    EXPECT_EQ(reports(1), std::vector<std::string>{"WeixinFC"});
}

TEST_F(Sharing, QQSendResultAlerts) {
    struct Case {
        int32_t code;
        std::string alert;
    };
    // Codes 0 and 7 end without an alert, and the three codes 3, 4 and 5 share one text. The
    // remaining ones have a text each.
    for (const auto& c : std::vector<Case>{{0, ""},
                                           {7, ""},
                                           {-1, "Error|发送失败"},
                                           {1, "Error|未安装手Q"},
                                           {2, "Error|API接口不支持"},
                                           {3, "Error|发送参数错误"},
                                           {4, "Error|发送参数错误"},
                                           {5, "Error|发送参数错误"},
                                           {6, "Error|App未注册"},
                                           {10000, "Error|空间分享不支持纯文本分享，请使用图文分享"},
                                           {10001, "Error|空间分享不支持纯图片分享，请使用图文分享"}}) {
        glue()->handleSendResult(c.code);
        EXPECT_EQ(alertText(), c.alert) << c.code;
        // An alert left open would still be the visible one when the next code is tried, so it is
        // dismissed inside the loop.
        if (auto alert = UIAlertView::visibleAlertView()) {
            EXPECT_EQ(alert->numberOfButtons(), 1);
            EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
            dismissAlert();
        }
    }
}

// Every character an address cannot carry is escaped; escapes already made stay. A QQ chat link
// has its "#" escaped too, a QZone link keeps it.
TEST_F(Sharing, QQLinksAreEscapedForChatAndZone) {
    struct Case {
        std::string link, chat, zone;
    };
    // A "%" stays only when two hex digits follow it. "%E9" is kept, "100%&" becomes "100%25&",
    // "%4g" becomes "%254g" because g is no hex digit, and a "%" at the very end becomes "%25".
    // Characters outside ASCII are escaped byte by byte in UTF-8, so "问" turns into %E9%97%AE.
    const std::vector<Case> cases = {
        {"http://127.0.0.1/q?title=问题&id=1", "http://127.0.0.1/q?title=%E9%97%AE%E9%A2%98&id=1",
         "http://127.0.0.1/q?title=%E9%97%AE%E9%A2%98&id=1"},
        {"http://127.0.0.1/q?a=[1]&p=100%&e=%E9%97%AE&s=a b#top",
         "http://127.0.0.1/q?a=%5B1%5D&p=100%25&e=%E9%97%AE&s=a%20b%23top",
         "http://127.0.0.1/q?a=%5B1%5D&p=100%25&e=%E9%97%AE&s=a%20b#top"},
        {"http://127.0.0.1/q?x=%4g%", "http://127.0.0.1/q?x=%254g%25", "http://127.0.0.1/q?x=%254g%25"},
    };
    size_t shares = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        glue()->shareQQLinkWithTitleWithDescriptionWithWebUrl(std::string(200, 'q'), "说明", c.link);
        glue()->shareQQZoneLinkWithTitleWithDescriptionWithWebUrl("t", "d", c.link);
        // The client's list keeps growing over the cases, and the last two entries belong to this
        // one. After the second case `shares` is 4, the chat link is at index 2 and the zone link
        // at 3.
        shares += 2;
        const auto& sent = yv::QQShareClient::sent();
        ASSERT_EQ(sent.size(), shares);
        const auto& chat = sent[shares - 2];
        const auto& zone = sent[shares - 1];
        EXPECT_EQ(chat.destination, "chat");
        EXPECT_EQ(zone.destination, "qzone");
        EXPECT_EQ(std::dynamic_pointer_cast<yv::QQNewsObject>(chat.message)->url, c.chat);
        EXPECT_EQ(std::dynamic_pointer_cast<yv::QQNewsObject>(zone.message)->url, c.zone);
        // The QQ title is cut as well: 200 letters go in and 128 are sent.
        EXPECT_EQ(std::dynamic_pointer_cast<yv::QQNewsObject>(chat.message)->title, std::string(128, 'q'));
    }
    EXPECT_EQ(alertText(), "") << "sent: nothing to show";
    EXPECT_EQ(reports(6), (std::vector<std::string>{"QQ", "QQ", "QQ", "QQZone", "QQZone", "QQZone"}));
}

TEST_F(Sharing, ShareAnswersBecomeNotifications) {
    struct Case {
        const char* name;
        std::function<void()> answer;
        std::vector<std::string> posted;
    };
    // The helpers return a function that runs later, from the loop below, so type and result are
    // captured by value. QQ gives its result as text, WeChat as a number.
    auto qq = [](int type, const char* result) {
        return [type, result] {
            yv::QQBaseResponse r;
            r.type = type;
            r.result = result;
            glue()->onResp(r);
        };
    };
    auto wechat = [](int code) {
        return [code] {
            yv::WeChatMessageResponse r;
            r.errCode = code;
            // The cast picks the overload that takes WeChat's base type. It is a cast of a
            // reference, so the object remains a WeChatMessageResponse and the service can still
            // find out which kind it was given.
            glue()->onResp(static_cast<const yv::WeChatBaseResponse&>(r));
        };
    };
    const std::vector<Case> cases = {
        {"WeChat sent", wechat(0), {Glue::kShareFinishNotification}},
        {"WeChat cancelled", wechat(-2), {Glue::kShareCancelNotification}},
        {"QQ sent", qq(2, "0"), {Glue::kShareFinishNotification}},
        {"QQ cancelled", qq(2, "-4"), {Glue::kShareCancelNotification}},
        {"QQ other type", qq(1, "0"), {}},
    };
    for (const auto& c : cases) {
        recorder->clear();
        // The state is set anew for each case to a value other than idle, so that an answer which
        // changed it would be noticed.
        glue()->serviceState = Glue::kStateSignedIn;
        c.answer();
        EXPECT_EQ(recorder->loginNames(), c.posted) << c.name;
        EXPECT_EQ(glue()->serviceState, Glue::kStateSignedIn) << c.name << ": a share answer leaves the state";
    }
    // An answer of a kind the service does not know sets the state to idle.
    yv::WeChatBaseResponse unknown;
    // A plain base response matches no known kind. Unlike the share answers above, it does change
    // the state.
    glue()->onResp(unknown);
    EXPECT_EQ(glue()->serviceState, Glue::kStateIdle);
}

TEST(WeChatIncoming, MessagesOpenThePoemGameOrTheQuestion) {
    std::vector<std::string> opened;
    // The hooks write into a local vector, so the messages have to be delivered while this test
    // runs. They are: onReq opens its target during the call, and the loop compares right after
    // it.
    YVLoginHooks::shared().jumpToIdiomGameViewController = [&] { opened.push_back("poemgame"); };
    YVLoginHooks::shared().jumpQuestionDetailWithQstring = [&](const std::string& t) { opened.push_back("q:" + t); };
    struct Case {
        std::optional<std::string> ext;  // none: a request without a message
        bool launch;
        std::vector<std::string> opened;
    };
    // The action counts only at the very start of the text, so "x action=poemgame" opens nothing,
    // and neither does the empty text or "act", which is shorter than any action. The question's
    // hook receives the whole text, "action=" included. A launch and a show request are treated
    // alike.
    const std::vector<Case> cases = {
        {"action=poemgame&from=wx", false, {"poemgame"}},
        {"action=poemgame", true, {"poemgame"}},
        {"action=qudetail&qid=1&aid=2", false, {"q:action=qudetail&qid=1&aid=2"}},
        {"action=qudetail", true, {"q:action=qudetail"}},
        {"action=other", false, {}},
        {"act", false, {}},
        {"", false, {}},
        {"x action=poemgame", false, {}},
        {std::nullopt, false, {}},
    };
    for (const auto& c : cases) {
        opened.clear();
        if (!c.ext) {
            glue()->onReq(yv::WeChatBaseRequest{});
        } else if (c.launch) {
            yv::WeChatLaunchRequest r;
            r.message.messageExt = *c.ext;
            glue()->onReq(r);
        } else {
            yv::WeChatShowMessageRequest r;
            r.message.messageExt = *c.ext;
            glue()->onReq(r);
        }
        EXPECT_EQ(opened, c.opened) << c.ext.value_or("(no message)");
    }
}

// ---- the public-account check -------------------------------------------------------------------

namespace {
class BindCheck : public ::testing::Test {
protected:
    void SetUp() override {
        DemoServiceOptions options;
        options.dataDir = testenv::sandbox() + "/demo-service";
        service = std::make_unique<DemoService>(options);
        // The service must be running before its address is read. start() gives a positive number
        // on success, and ASSERT ends the set-up otherwise.
        ASSERT_GT(service->start(), 0);
        yv::AppConfig::shared().apiServer = service->serverURL();
    }
    void TearDown() override {
        // Each stage can feed the next: a finished request hands work to the background, and that
        // work queues callbacks on the main loop. The service is stopped last, when nobody can be
        // asking it any more.
        yv::HTTPClient::waitUntilAllOperationsAreFinished(10);
        yv::waitForBackgroundWork();
        yv::RunLoop::main().runUntilIdle();
        service->stop();
    }
    std::unique_ptr<DemoService> service;
};
}  // namespace

TEST_F(BindCheck, OnlyTheLatestCheckIsAnswered) {
    auto login = YVLoginManager::sharedLoginManager();
    std::vector<std::string> heard;
    login->openID = "oYvDemoUnion10001";  // follows the public account
    YVWXBindManager::shareManager()->wxBindCheck(
        [&](bool b) { heard.push_back(std::string("first:") + (b ? "1" : "0")); });
    // The two checks use ids with different answers, so the result shows which one was heard. An
    // answer to the first check would read "first:1".
    login->openID = "oYvDemoUnion10002";  // does not
    YVWXBindManager::shareManager()->wxBindCheck(
        [&](bool b) { heard.push_back(std::string("second:") + (b ? "1" : "0")); });
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    // Something has been heard by now. The rest is drained all the same, so that a late answer to
    // the first check would still get into the list.
    yv::HTTPClient::waitUntilAllOperationsAreFinished(10);
    yv::waitForBackgroundWork();
    advance(1);
    EXPECT_EQ(heard, std::vector<std::string>{"second:0"});

    heard.clear();
    // Once a check has been answered, a new one with the other id gets its own answer; nothing of
    // the replaced check lingers.
    login->openID = "oYvDemoUnion10001";
    YVWXBindManager::shareManager()->wxBindCheck([&](bool b) { heard.push_back(b ? "bound" : "not bound"); });
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<std::string>{"bound"});
}

// A caller that gives `unanswered` hears of every check that ends without an answer, once, after
// its call has returned; the others hear nothing then.
TEST(BindCheckEdges, NoWeChatIdFailedStatusAndTransportFailure) {
    testenv::TestServer api;
    yv::AppConfig::shared().apiServer = api.baseURL();
    auto login = YVLoginManager::sharedLoginManager();
    int calls = 0;
    // `last` starts as true, so the false expected below can only have been set by a call.
    bool last = true;
    auto count = [&](bool b) {
        ++calls;
        last = b;
    };
    std::vector<std::string> unanswered;
    // The label is kept by value and the list by reference, so each function adds its own label to
    // the shared list whenever it is called.
    auto giveUp = [&](const char* which) { return [&unanswered, which] { unanswered.push_back(which); }; };

    login->openID.reset();
    YVWXBindManager::shareManager()->wxBindCheck(count);
    // The first call gave no second function and stays silent. This one is told that no answer
    // will come, but only from the main loop after the call has returned, hence the check both
    // before and after the time advances.
    YVWXBindManager::shareManager()->wxBindCheck(count, giveUp("no id"));
    EXPECT_TRUE(unanswered.empty()) << "not during the call";
    advance(1);
    EXPECT_EQ(api.requestCount(), 0u) << "no WeChat id, no check";
    EXPECT_EQ(unanswered, std::vector<std::string>{"no id"});

    login->openID = "oUnion";
    api.on("/front/weixin/checkWxBind.jsp",
           testenv::TestServer::Reply::text(
               "<yovena><result><status>5</status><message>参数错误</message></result></yovena>"));
    // A failed status is still an answer: the first function is called with false and "answered"
    // never enters the list of the unanswered.
    YVWXBindManager::shareManager()->wxBindCheck(count, giveUp("answered"));
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    EXPECT_FALSE(last) << "a failed status reads as not bound";
    EXPECT_EQ(api.lastRequest().queryValue("unionId"), "oUnion");

    // From here on the server closes the connection without a reply, so the requests fail in
    // transport and there is no status to read.
    api.on("/front/weixin/checkWxBind.jsp", testenv::TestServer::Reply::closing());
    YVWXBindManager::shareManager()->wxBindCheck(count);
    // The second request in all: the checks without an id never reached the server, and the one
    // with status 5 was the first.
    api.waitForRequests(2);
    yv::HTTPClient::waitUntilAllOperationsAreFinished(10);
    advance(1);
    EXPECT_EQ(calls, 1) << "a failed request calls nothing";

    YVWXBindManager::shareManager()->wxBindCheck(count, giveUp("failed"));
    ASSERT_TRUE(waitFor([&] { return unanswered.size() == 2; }));
    EXPECT_EQ(calls, 1);

    // A newer check replaces one still waiting: its caller hears that no answer will come.
    YVWXBindManager::shareManager()->wxBindCheck(count, giveUp("replaced"));
    YVWXBindManager::shareManager()->wxBindCheck(count);
    // The replaced caller is told almost at once; it does not wait for its own request or the
    // newer one to end.
    advance(0.1);
    EXPECT_EQ(unanswered, (std::vector<std::string>{"no id", "failed", "replaced"}));
    // Five requests have arrived: the one with status 5, two that failed, the replaced check and
    // the one that replaced it. A replaced check's request may thus still reach the service.
    api.waitForRequests(5);
    yv::HTTPClient::waitUntilAllOperationsAreFinished(10);
    advance(1);
    // The last check fails too, but its caller gave no second function, so the list stays at
    // three. It also shows that "replaced" is not reported a second time.
    EXPECT_EQ(unanswered.size(), 3u);
    EXPECT_EQ(calls, 1);
}

// ---- the binding introduction and the confirmation page ------------------------------------------

namespace {
// The introduction (pushed on a navigation controller over the test's root), for a case.
struct BindStack {
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<YVWXBindViewController> bind;
};

BindStack pushBind(Screen& screen, bool firstTime, bool fromMsgCenter) {
    BindStack s;
    s.bind = std::make_shared<YVWXBindViewController>();
    // Both flags are set before the push, because the view is built from them: they decide between
    // the "知道了" link and the back arrow.
    s.bind->setBfirstTime(firstTime);
    s.bind->setBFromMsgCenter(fromMsgCenter);
    screen.nav->pushViewController(s.bind, false);
    s.nav = screen.nav;
    advance(0.1);
    return s;
}

std::string frameOf(const std::shared_ptr<UIView>& v) {
    // A missing view gives "none", so a comparison fails with a readable text and does not crash.
    if (!v) return "none";
    const CGRect f = v->frame();
    char text[96];
    // %g drops trailing zeros, so 64.0 is written as "64" while 36.5 keeps its fraction; the
    // expected strings are written the same way.
    std::snprintf(text, sizeof text, "%g,%g %gx%g", f.origin.x, f.origin.y, f.size.width, f.size.height);
    return text;
}

bool showsText(UIView& root, const std::string& text) {
    // The search starts with the given view itself and goes down through its subviews. The text
    // must match as a whole. Whether a view is hidden or scrolled away is not looked at.
    if (auto* b = dynamic_cast<UIButton*>(&root); b && b->currentTitle() == text) return true;
    if (auto* l = dynamic_cast<UILabel*>(&root); l && l->text() == text) return true;
    for (auto& v : root.subviews())
        if (showsText(*v, text)) return true;
    return false;
}
}  // namespace

TEST(WXBindScreen, EntranceLayoutAndPaging) {
    Screen screen;
    auto s = pushBind(screen, true, false);
    auto& b = *s.bind;
    EXPECT_EQ(frameOf(b.m_scrollView), "0,64 320x503");
    // Two pages side by side, each as wide as the 320 points of the screen. The height is the
    // scroll view's 503 less 10.
    EXPECT_EQ(b.m_scrollView->contentSize().width, 640);
    EXPECT_EQ(b.m_scrollView->contentSize().height, 493) << "10 less on a tall screen";
    EXPECT_EQ(frameOf(b.imgView), "28,64 264x202");
    EXPECT_EQ(frameOf(b.infoImgView), "36.5,323 247x56");
    // The button is centred on the second page: 320 + (320 - 205) / 2 = 377.5. Only its y changes
    // in the entrance, from 568 to 363.
    EXPECT_EQ(frameOf(b.signBtn), "377.5,568 205x43") << "below the visible area";
    // The two page marks are 22 wide with a gap of 4, 48 together, and stand in the middle: (320 -
    // 48) / 2 = 136.
    EXPECT_EQ(frameOf(b.pageImgView1), "136,535 22x1");
    EXPECT_EQ(frameOf(b.pageImgView2), "162,535 22x1");
    EXPECT_EQ(b.signBtn->currentTitle(), "去微信关注");
    ASSERT_TRUE(b.ignoreBtn);
    EXPECT_EQ(b.ignoreBtn->currentTitle(), "知道了");

    // Together with the 0.1 spent in pushBind this reaches the 2 second mark, where nothing has
    // scrolled yet. The next 1.5 seconds cover the scroll to the second page, and one more the
    // movement of its contents.
    advance(1.9);
    EXPECT_EQ(b.m_scrollView->contentOffset().x, 0) << "the entrance waits 2 seconds";
    advance(1.5);
    EXPECT_EQ(b.m_scrollView->contentOffset().x, 320);
    EXPECT_EQ(b.currentPage, 1);
    advance(1.0);
    // The second page repeats the insets of the first: 348 is 320 + 28 and 356.5 is 320 + 36.5.
    // The link is centred as well, at 320 + 130.
    EXPECT_EQ(frameOf(b.imgView1), "348,31 264x202");
    EXPECT_EQ(frameOf(b.infoImgView1), "356.5,260 247x56");
    EXPECT_EQ(frameOf(b.signBtn), "377.5,363 205x43");
    EXPECT_EQ(frameOf(b.ignoreBtn), "450,431 60x17");
    EXPECT_EQ(compareWithDump(b.view()->recursiveDescription(), "wechat-bind-after-entrance"), "");

    // The page switches at the half-way point.
    for (auto [x, page] : std::vector<std::pair<double, int64_t>>{{0.4 * 320, 0}, {0.6 * 320, 1}, {0, 0}}) {
        // Half a page is 160 points. An offset of 128 still counts as the first page, 192 as the
        // second, and 0 leads back to the first.
        b.m_scrollView->setContentOffset(CGPointMake(x, 0));
        EXPECT_EQ(b.currentPage, page) << x;
        EXPECT_EQ(b.pageImgView1->image(), UIImage::imageNamed(page == 0 ? "publicPage1.png" : "publicPage2.png"));
    }
}

TEST(WXBindScreen, FollowingOpensTheProfileAndTheSignedNotificationPushesTheConfirmation) {
    Screen screen;
    yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::WeChat, true);
    yv::WeChatClient::script().answer = yv::WeChatClient::Answer::Allow;
    auto s = pushBind(screen, true, false);
    // The flag follows the introduction: true while it is shown, false once the confirmation has
    // taken its place.
    EXPECT_TRUE(YVLoginManager::sharedLoginManager()->bOnPublicInfoPage);
    s.bind->signBtnClick();
    EXPECT_EQ(yv::WeChatClient::sentKinds(), std::vector<std::string>{"profile"});
    // The request for the profile is sent during the click, but the follow is recorded only after
    // WeChat has had time to answer.
    advance(1);
    EXPECT_EQ(yv::WeChatClient::followedAccounts(),
              std::vector<std::string>{yv::AppConfig::shared().wechatPublicAccount});

    NSNotificationCenter::defaultCenter().postNotificationName(YVWXBindViewController::kSignedNotification);
    advance(1);
    auto confirmation = std::dynamic_pointer_cast<YVPublicInfoViewController>(s.nav->topViewController());
    ASSERT_TRUE(confirmation);
    // The confirmation takes over both flags of the introduction, true and false here as given to
    // pushBind.
    EXPECT_TRUE(confirmation->bfirstTime);
    EXPECT_FALSE(confirmation->bFromMsgCenter);
    EXPECT_FALSE(YVLoginManager::sharedLoginManager()->bOnPublicInfoPage) << "the introduction has gone";
    EXPECT_TRUE(showsText(*confirmation->view(), "您已关注微信公众号"));
    EXPECT_TRUE(showsText(*confirmation->view(), "关闭"));
    EXPECT_EQ(compareWithDump(confirmation->view()->recursiveDescription(), "public-account-page"), "");

    // After it has gone, the notification no longer pushes anything.
    NSNotificationCenter::defaultCenter().postNotificationName(YVWXBindViewController::kSignedNotification);
    advance(1);
    EXPECT_EQ(s.nav->topViewController(), confirmation);
}

TEST(WXBindScreen, FromTheMessageBoxABackArrowAndNoLink) {
    Screen screen;
    auto s = pushBind(screen, true, true);
    // firstTime is true here as in the entrance test, so the link is missing because of the
    // message box flag alone.
    EXPECT_FALSE(s.bind->ignoreBtn);
    EXPECT_FALSE(showsText(*s.bind->view(), "关闭"));
    EXPECT_TRUE(showsText(*s.bind->view(), "返回"));
    EXPECT_TRUE(s.bind->navigationBarShouldPopItem(nullptr, nullptr));
    advance(1);
    EXPECT_EQ(s.nav->topViewController(), screen.root);
}

TEST(WXBindScreen, ClosingTearsTheLoginDownOrDismissesIt) {
    // On a first login laid over the root: the navigation goes at once, then "login".
    {
        Screen screen;
        auto recorder = Recorder::start();
        auto bind = std::make_shared<YVWXBindViewController>();
        bind->setBfirstTime(true);
        // The introduction is the root of its own navigation controller, laid over the test's root
        // as a child. Closing must therefore undo both halves, the view in the hierarchy and the
        // child controller.
        auto nav = std::make_shared<UINavigationController>(bind);
        screen.root->addChildViewController(nav);
        screen.root->view()->addSubview(nav->view());
        advance(0.1);
        ASSERT_TRUE(bind->ignoreBtn);
        bind->closeBtnClick();
        // No time is advanced before these checks: the removal and the "login" notification both
        // happen within the click.
        EXPECT_FALSE(nav->view()->superview());
        EXPECT_TRUE(screen.root->childViewControllers().empty());
        EXPECT_EQ(recorder->loginNames(), std::vector<std::string>{"login"});
    }
    // Presented: dismissed, and "login" only once the dismissal is over.
    {
        Screen screen;
        auto recorder = Recorder::start();
        auto bind = std::make_shared<YVWXBindViewController>();
        auto nav = std::make_shared<UINavigationController>(bind);
        screen.root->presentViewController(nav, false);
        advance(0.1);
        bind->closeBtnClick();
        EXPECT_TRUE(recorder->loginNames().empty()) << "not before the dismissal";
        // Even without animation the dismissal completes on a later turn, and "login" waits for
        // it, so that whoever hears it no longer finds a screen presented.
        advance(1);
        EXPECT_FALSE(screen.root->presentedViewController());
        EXPECT_EQ(recorder->loginNames(), std::vector<std::string>{"login"});
    }
}

// ---- the jump login page ---------------------------------------------------------------------------

namespace {
std::shared_ptr<YVJumpLoginViewController> layJumpPage(Screen& screen, bool changeAccount,
                                                       std::shared_ptr<UINavigationController>& nav) {
    auto page = std::make_shared<YVJumpLoginViewController>();
    // The form is chosen before the view is loaded, since it decides the text, the picture and
    // whether there is a button to skip.
    page->setChangeAccount(changeAccount);
    page->jumpUrl = "action=qudetail&qid=1&aid=2";
    // The controller is handed back through the reference, so that a test still holds it after the
    // page has been closed and can check that its view has left the hierarchy.
    nav = std::make_shared<UINavigationController>(page);
    nav->setNavigationBarHidden(true);
    screen.root->addChildViewController(nav);
    screen.root->view()->addSubview(nav->view());
    advance(0.1);
    return page;
}
}  // namespace

TEST(JumpLoginPage, BothFormsAndWhatTheirButtonsDo) {
    struct Case {
        bool changeAccount, wechatInstalled;
        std::string text;
    };
    for (const auto& c : std::vector<Case>{{false, false, YVJumpLoginViewController::kNotSignedInText},
                                           {true, true, YVJumpLoginViewController::kMismatchText}}) {
        SCOPED_TRACE(c.text);
        // This is set before the page is built: the WeChat button is enabled only where WeChat is
        // installed.
        yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::WeChat, c.wechatInstalled);
        Screen screen;
        std::shared_ptr<UINavigationController> nav;
        auto page = layJumpPage(screen, c.changeAccount, nav);
        EXPECT_EQ(page->messageLabel->text(), c.text);
        // The button hangs 38 below the message, whatever height the text takes, so the expected
        // position is worked out from the label and not written as a number. The skip button hangs
        // from the login button in the same way, 89 below it.
        EXPECT_EQ(page->wxloginBtn->frame().origin.y, CGRectGetMaxY(page->messageLabel->frame()) + 38);
        EXPECT_EQ(page->wxloginBtn->isEnabled(), c.wechatInstalled);
        EXPECT_EQ(frameOf(page->headImage), c.changeAccount ? "115,129 90x90" : "126,166 68x55");
        EXPECT_EQ(static_cast<bool>(page->skipBtn), c.changeAccount);
        EXPECT_EQ(compareWithDump(page->view()->recursiveDescription(),
                                  c.changeAccount ? "jump-login-change-account" : "jump-login-signed-out"),
                  "");
        // The signed-out form has no skip button and its WeChat button is disabled, so only
        // closing is tried there. The steps after this block are for the other form.
        if (!c.changeAccount) {
            page->closeBtnClick();
            EXPECT_FALSE(nav->view()->superview());
            continue;
        }
        EXPECT_EQ(page->skipBtn->frame().origin.y, CGRectGetMaxY(page->wxloginBtn->frame()) + 89);
        EXPECT_EQ(page->skipBtn->currentTitle(), "跳过登录");

        // "微信登录" starts the WeChat sign-in without touching the login type.
        const int64_t type = YVLoginManager::sharedLoginManager()->loginType;
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*page->wxloginBtn));
        EXPECT_EQ(QLWeiXinLoginManager::getServiceState(), QLWeiXinLoginManager::kStateAuthorizing);
        EXPECT_EQ(YVLoginManager::sharedLoginManager()->loginType, type);
        yv::OutsideApplication::resetForTesting();

        // "跳过登录": the page gone, the link opened as a guest, nobody signed out.
        auto recorder = Recorder::start();
        std::vector<std::string> guest;
        // The hook writes into a list local to this round, which works because the skip calls it
        // during the click. The list is compared without advancing the time.
        YVLoginHooks::shared().directlyjumpQuestionDetailWithQstring = [&](const std::string& t) {
            guest.push_back(t);
        };
        page->skipBtnClick();
        EXPECT_FALSE(nav->view()->superview());
        EXPECT_EQ(guest, std::vector<std::string>{"action=qudetail&qid=1&aid=2"});
        EXPECT_TRUE(recorder->loginNames().empty()) << "skipping a link's login signs nobody out";
    }
}
