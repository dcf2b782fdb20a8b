// The second share sender: each target is reached through its client with one share report, a
// missing WeChat only posts its notification, and the clients' answers become the share
// notifications.
#include <gtest/gtest.h>

#include <algorithm>

#include "Yovenaiphone/detail/YVShareManager.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/clients/QQShareClient.h"
#include "platform/clients/WeChatClient.h"
#include "platform/clients/WeChatMessages.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIAlertView.h"
#include "tests/Yovenaiphone/detail/DetailTestSupport.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"

namespace {

// Keeps the names of the three share notifications in the order they are posted, so a test can
// compare the whole sequence at once: a missing, extra or misplaced one fails the comparison.
struct SharePosts : NSObject {
    std::vector<std::string> names;
    static std::shared_ptr<SharePosts> observe() {
        auto log = std::make_shared<SharePosts>();
        // The log is registered as the observer, while the handler reaches it through a raw
        // pointer and so does not own it. Tests hold the returned pointer for as long as they post
        // and read.
        for (const char* name : {"shareFinishNoti", "shareCancelNoti", "noWXInstalledNoti"})
            NSNotificationCenter::defaultCenter().addObserver(
                log, name, [raw = log.get()](const NSNotification& n) { raw->names.push_back(n.name); });
        return log;
    }
};

class ShareManager : public ::testing::Test, protected detailtest::DetailTest {
protected:
    // The server's address goes into the shared configuration before a test sends anything, so the
    // share reports arrive at this server. The default reply is a success, which spares the tests
    // an answer per path.
    ShareManager() {
        yv::AppConfig::shared().apiServer = api.baseURL();
        api.setDefaultReply(testenv::TestServer::Reply::text("<yovena><result><status>0</status></result></yovena>"));
        shareClient = std::make_shared<yv::QQShareClient>("100000001");
    }
    // The body of a destructor runs before the members are destroyed, so work still under way can
    // end while the server and the QQ client exist.
    ~ShareManager() override { testenv::settle(); }
    // Waits for the requests, then keeps the subtypes of those reports whose type is "share".
    // Sorting makes the result independent of the order of arrival, and a report without a subtype
    // shows up as "?" instead of being lost.
    std::vector<std::string> reports(size_t count) {
        api.waitForRequests(count, 5);
        std::vector<std::string> out;
        for (auto& r : api.requestsTo("/front/report"))
            if (r.queryValue("type") == "share") out.push_back(r.queryValue("subtype").value_or("?"));
        std::sort(out.begin(), out.end());
        return out;
    }
    testenv::TestServer api;
    std::shared_ptr<yv::QQShareClient> shareClient;
};

}  // namespace

TEST_F(ShareManager, EachTargetThroughItsClientWithOneReport) {
    auto sender = YVShareManager::defaultManager();
    auto posts = SharePosts::observe();
    // Shared before WeChat is marked as installed. The notification is expected as soon as the
    // call returns, without turning the run loop.
    sender->shareWeixinLinkWithTitleWithDescriptionWithWebUrl("t", "d", "http://127.0.0.1/q");
    EXPECT_EQ(posts->names, std::vector<std::string>{"noWXInstalledNoti"}) << "no WeChat: nothing sent or reported";
    EXPECT_TRUE(yv::WeChatClient::sentKinds().empty());

    yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::WeChat, true);
    yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::QQ, true);
    // One character over the limit: 129 go in and the message must carry the first 128.
    const std::string title(129, 't');
    sender->shareWeixinLinkWithTitleWithDescriptionWithWebUrl(title, "d", "http://127.0.0.1/q");
    EXPECT_EQ(yv::WeChatClient::lastMessageRequest().message.title, std::string(128, 't'));
    EXPECT_EQ(yv::WeChatClient::lastMessageRequest().scene, yv::WXSceneSession);
    sender->shareWeixinFCLinkWithTitleWithDescriptionWithWebUrl("t", "d", "http://127.0.0.1/q");
    EXPECT_EQ(yv::WeChatClient::lastMessageRequest().scene, yv::WXSceneTimeline);
    sender->shareQQLinkWithTitleWithDescriptionWithWebUrl("t", "d", "http://127.0.0.1/q");
    sender->shareQQZoneLinkWithTitleWithDescriptionWithWebUrl("t", "d", "http://127.0.0.1/q");
    // The two entries are read by index below, so a wrong count has to end the test here.
    ASSERT_EQ(yv::QQShareClient::sent().size(), 2u);
    EXPECT_EQ(yv::QQShareClient::sent()[0].destination, "chat");
    EXPECT_EQ(yv::QQShareClient::sent()[1].destination, "qzone");
    // Four successful shares give four reports. One from the refused first share would appear as a
    // second "Weixin".
    EXPECT_EQ(reports(4), (std::vector<std::string>{"QQ", "QQZone", "Weixin", "WeixinFC"}));
}

TEST_F(ShareManager, RefusalsAlertAndAnswersBecomeNotifications) {
    auto sender = YVShareManager::defaultManager();
    struct Alert {
        int32_t code;
        std::string message;  // "": no alert
    } alerts[] = {
        {0, ""}, {7, ""}, {-1, "发送失败"}, {6, "App未注册"}, {10001, "空间分享不支持纯图片分享，请使用图文分享"}};
    // Codes 0 and 7 stay silent, while the other three each have their own text. The alert is
    // looked up straight after the call, so it has to be up by then.
    for (auto& a : alerts) {
        SCOPED_TRACE(a.code);
        sender->handleSendResult(a.code);
        auto alert = UIAlertView::visibleAlertView();
        EXPECT_EQ(alert ? alert->message() : "", a.message);
        if (alert) alert->dismissWithClickedButtonIndex(0, false);
        // Moves the clock past the dismissal, so the next code does not find the previous alert
        // still visible.
        yv::RunLoop::main().fastForwardBy(1);
        yv::RunLoop::main().runUntilIdle();
    }

    auto posts = SharePosts::observe();
    // The first response keeps its default error code, which has to count as a share that went
    // through.
    yv::WeChatMessageResponse sent, cancelled;
    cancelled.errCode = yv::WXErrCodeUserCancel;
    // An answer to a login, not to a message: it must add no share notification.
    yv::WeChatAuthResponse auth;
    sender->onResp(sent);
    sender->onResp(cancelled);
    sender->onResp(auth);
    // Only the QQ answers of type 2 count here: result "0" becomes a finish and "-4" a cancel. The
    // one of type 1 also carries "0" and must still be ignored, so six answers in all leave four
    // names.
    yv::QQBaseResponse qqSent, qqCancelled, qqOther;
    qqSent.type = qqCancelled.type = 2;
    qqSent.result = "0";
    qqCancelled.result = "-4";
    qqOther.type = 1;
    qqOther.result = "0";
    sender->onResp(qqSent);
    sender->onResp(qqCancelled);
    sender->onResp(qqOther);
    EXPECT_EQ(posts->names,
              (std::vector<std::string>{"shareFinishNoti", "shareCancelNoti", "shareFinishNoti", "shareCancelNoti"}));
}
