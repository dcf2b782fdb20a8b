// The application delegate: the launch order, opened URLs, remote notifications and the life
// cycle's notifications.
#include <gtest/gtest.h>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/detail/YVCoupleQuestionDetailViewController.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/services/YVLocationManager.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/shell/YVWXDirectJumpManager.h"
#include "platform/clients/QQShareClient.h"
#include "platform/clients/WeChatClient.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/net/NSURLCache.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestServer.h"

namespace {
using apptest::settle;

// Each test gets its own loopback server with the answers a launch needs. Launching is left to the
// test, so that it can first write user defaults or start observing notifications.
class ApplicationEntry : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be in place before the launch, because the root screen's poll asks at once.
        server.on("/front/checkupdate", testenv::TestServer::Reply::text(apptest::CheckUpdate{}.xml()));
        // Accepts both the launch work's usage-log upload and the message reports that the
        // notification tests count.
        server.on("/front/report",
                  testenv::TestServer::Reply::text("<yovena><result><status>0</status></result></yovena>"));
    }
    std::shared_ptr<AppDelegate> launch(const nlohmann::json& options = nullptr) {
        // The fixture keeps the delegate, so it lives until the test ends even when the caller
        // ignores the returned pointer.
        delegate = apptest::launch(server.baseURL(), options);
        return delegate;
    }
    testenv::TestServer server;
    // Declared after the server, so it is destroyed first, while the server still exists.
    std::shared_ptr<AppDelegate> delegate;
};

TEST_F(ApplicationEntry, LaunchRunsItsStepsInTheirOrder) {
    // Written before the launch because the login type is read on the way; the check of loginType
    // further down shows that it arrived.
    NSUserDefaults::standardUserDefaults().setInteger(YVLoginManager::kLoginTypeQQ, "yvloginType");
    launch();
    // The whole list is compared, so a missing, added or moved step fails. A new launch step has
    // to be entered here at its place.
    EXPECT_EQ(delegate->launchLog,
              (std::vector<std::string>{"window", "crashHandlers", "push", "statistics", "wechat", "qqShare",
                                        "urlCache", "location", "navigationBar", "feedback", "rootViewController",
                                        "loginCheck", "keyAndVisible"}));

    // What the steps left behind.
    ASSERT_TRUE(delegate->window);
    EXPECT_TRUE(delegate->window->isKeyWindow());
    EXPECT_EQ(delegate->window->frame(), UIScreen::mainScreen()->bounds());
    EXPECT_EQ(delegate->window->rootViewController(), delegate->theNewMainViewController);
    // Compared with the configuration rather than a literal, so another application id there needs
    // no change here.
    EXPECT_EQ(yv::WeChatClient::registeredAppId(), yv::AppConfig::shared().wechatAppId);
    ASSERT_TRUE(delegate->tencentOAuth);
    EXPECT_EQ(delegate->tencentOAuth->appId(), yv::AppConfig::shared().qqAppId);
    auto cache = NSURLCache::sharedURLCache();
    // The memory part is 1024 × 1024 bytes, 1 MiB; the disk part is 100 times that, 104857600
    // bytes.
    EXPECT_EQ(cache->memoryCapacity(), 1048576u);
    EXPECT_EQ(cache->diskCapacity(), 104857600u);
    // Only the end of the path is compared, as the folder before it depends on where the tests
    // run.
    EXPECT_TRUE(cache->diskPath().ends_with("/YVCache")) << cache->diskPath();
    EXPECT_TRUE(UINavigationBar::appearance().tintColor) << "the bars' look was set";
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults().boolForKey("feedbackRegistered"));
    EXPECT_EQ(YVLoginManager::sharedLoginManager()->loginType, YVLoginManager::kLoginTypeQQ);
    // The tab contents reach down under the tab bar.
    auto tabs = delegate->theNewMainViewController->tabBarController;
    EXPECT_EQ(tabs->view()->subviews().front()->frame(), UIScreen::mainScreen()->bounds());
    // The root screen loaded in the window and its poll asked at once; one location fix came.
    EXPECT_TRUE(server.waitForRequests(1));
    settle(2);
    EXPECT_EQ(server.requestCountTo("/front/checkupdate"), 1u);
    EXPECT_TRUE(YVLocationManager::sharedManager()->lastLocation);
    // Updating has stopped again once the fix is stored.
    EXPECT_FALSE(YVLocationManager::sharedManager()->locationManager->isUpdatingLocation());
}

TEST_F(ApplicationEntry, LoginTypeOutOfRangeReadsAsNeverSignedIn) {
    // 9 stands for no login type. It must read as unknown, not be carried along as it is.
    NSUserDefaults::standardUserDefaults().setInteger(9, "yvloginType");
    launch();
    EXPECT_EQ(YVLoginManager::sharedLoginManager()->loginType, YVLoginManager::kLoginTypeUnknown);
    // Nobody is signed in: the first-time login screen lies over the tabs.
    auto root = apptest::rootScreen();
    // Asserted, not expected, because the next line goes through both pointers.
    ASSERT_TRUE(root && root->loginNav);
    auto login = std::dynamic_pointer_cast<YVQQLoginViewController>(root->loginNav->topViewController());
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->bfirstTime);
}

// What an opened URL did: the "logout" it posted, the tab it selected, the quick-login answer it
// handed on, or nothing.
struct URLCase {
    const char* url;
    const char* source;
    // What the application must return to the system for this URL, separate from what the URL did.
    bool answer;
    // Written as "logout:" with the login type, "tab:" with the selected index, "quicklogin" or
    // "none". The loop builds the same form from what it observes.
    const char* effect;
};

// Runs all rows against one launched application with nobody signed in, which is why a complete
// question link ends in a login request. Each round therefore has to start on the home tab with a
// fresh log and leave no alert behind.
TEST_F(ApplicationEntry, OpenedURLsAreCheckedByScheme_HostPathAndKeyName) {
    const char* safari = "com.apple.mobilesafari";
    // Kept as named strings because the table stores plain pointers from c_str(); they must
    // outlive the loop.
    const std::string wechat = yv::AppConfig::shared().wechatBundleId;
    const std::string qq = yv::AppConfig::shared().qqBundleId;
    // The same address can have another result from another source: the quick-login callback
    // counts from the QQ application but not from Safari. Links without a qid or an aid still ask
    // for a login, because values are read by place: in "action=qudetail&aid=3&openid=oX" the 3
    // becomes the question and oX the answer, and oX is found again by its name as the open id.
    // Without an open id nothing happens. The only false answer is for a foreign address that
    // comes from WeChat.
    const URLCase cases[] = {
        // The application's own scheme: a question link needs a login.
        {"yovena://qudetail?action=qudetail&qid=12&aid=3&openid=oX&from=wx&photo=p", safari, true,
         "logout:WeixinJumpLogin"},
        {"yovena://qudetail?openid=oX&photo=p&aid=3&zz=1&qid=12&x&more=a=b", safari, true, "logout:WeixinJumpLogin"},
        {"yovena://qudetail?action=qudetail&aid=3&openid=oX", safari, true, "logout:WeixinJumpLogin"},
        {"yovena://qudetail?action=qudetail&qid=12&openid=oX", safari, true, "logout:WeixinJumpLogin"},
        {"yovena://qudetail?action=qudetail&qid=12&aid=3", safari, true, "none"},
        {"yovena://qudetail?action=qudetail&qid=12", safari, true, "none"},
        {"yovena://qudetail?", safari, true, "none"},
        {"yovena://qudetail", safari, true, "none"},
        {"yovena://", safari, true, "none"},
        {"yovena:", safari, true, "none"},
        {"", safari, true, "none"},
        {"qudetail", safari, true, "none"},
        {"://qudetail?qid=1&aid=2&openid=3", safari, true, "none"},
        {"http://qudetail?qid=1&aid=2&openid=3", safari, true, "none"},
        {"YOVENA://POEMGAME", safari, true, "tab:2"},
        {"yovena://poemgame", wechat.c_str(), true, "tab:2"},
        {"yovena://poemgame/x?y=1", qq.c_str(), true, "tab:2"},
        // WeChat's answers and messages go through its URL handler, whose answer is returned.
        {"wx0000000000000001://sendresp?errCode=0", wechat.c_str(), true, "none"},
        {"wx0000000000000001://showmessage?ext=action%3Dpoemgame", wechat.c_str(), true, "tab:2"},
        {"wx0000000000000001://showmessage?ext=action%3Dqudetail%26qid%3D1%26aid%3D2%26openid%3Do", wechat.c_str(),
         true, "logout:WeixinJumpLogin"},
        {"http://example.com/", wechat.c_str(), false, "none"},
        // The QQ application: exactly the quick-login callback is a quick-login answer.
        {"qqshare100000001://localhost/quicklogin?action=1&result=0&uin=10001&grant=g", qq.c_str(), true, "quicklogin"},
        {"QQSHARE100000001://LOCALHOST/quicklogin?action=2", qq.c_str(), true, "quicklogin"},
        {"qqshare100000001://shareresult?type=2&result=0&from=localhost", qq.c_str(), true, "none"},
        {"http://localhost/quicklogin", qq.c_str(), true, "none"},
        {"qqshare100000001://localhost/quicklogin/more", qq.c_str(), true, "none"},
        {"qqshare100000001://localhost.example/quicklogin", qq.c_str(), true, "none"},
        {"qqshare100000002://localhost/quicklogin", qq.c_str(), true, "none"},
        {"qqshare100000001://localhost", qq.c_str(), true, "none"},
        {"qqshare100000001://localhost/quicklogin", safari, true, "none"},
        // Anything else is accepted and ignored.
        {"weird://anything", "some.other.app", true, "none"},
    };
    launch();
    auto root = apptest::rootScreen();
    auto app = UIApplication::sharedApplication();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " from " + c.source);
        // Back to tab 0, so that a tab chosen by the row before isn't taken for this row's effect.
        root->setTabBarControllerToHomePage();
        // A new log for each row, so it holds only the logouts of this URL.
        auto logouts = apptest::NotificationLog::observing({"logout"});
        const bool answer = app->simulateOpenURL(c.url, c.source);
        settle(0);
        std::string effect = "none";
        // The first effect found names the row: a logout, then a changed tab, then an alert. A row
        // that expects a tab or the quick login therefore also proves that no logout was posted.
        if (!logouts->userInfos.empty()) {
            // A missing loginType gives "logout:" alone, which matches no row, so it fails as a
            // plain mismatch instead of throwing.
            effect = "logout:" + logouts->userInfos.front().value("loginType", std::string());
            if (std::string(c.url).starts_with("yovena:")) {
                EXPECT_EQ(logouts->userInfos.front().value("jumpUrl", std::string()),
                          std::string(c.url).substr(std::string(c.url).find('?') + 1));
            }
        } else if (root->tabBarController->selectedIndex() != 0) {
            // The home tab has index 0, so any other index was selected by this URL.
            effect = "tab:" + std::to_string(root->tabBarController->selectedIndex());
        } else if (auto alert = UIAlertView::visibleAlertView()) {
            // The login manager read the answer: with no quick login pending the QQ client
            // takes it for no known action.
            effect = "quicklogin";
            EXPECT_EQ(alert->title(), "未知动作");
            // Closed here, or the next row would find the same alert and read it as a quick login.
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(effect, c.effect);
        // The centre was given this observer for one round. It is taken off before the log goes
        // out of scope, so later posts don't reach it.
        NSNotificationCenter::defaultCenter().removeObserver(logouts.get());
    }
}

// One link is opened by three kinds of user in turn: the one it was made for, two it wasn't made
// for, and a guest. The rounds share one launched application, so the overlay of the first must be
// gone before the next.
TEST_F(ApplicationEntry, QuestionLinkRoads) {
    // The open id equals the one signed in with below, which makes that user the right one. The
    // photo is percent-encoded and sits at place 5, where the parser looks for it.
    const std::string link =
        "action=qudetail&qid=12&aid=3&openid=oYvDemoUnion10001&from=wx&photo=http%3A%2F%2F127.0.0.1%2Fp%2Fa.png";
    launch();
    auto root = apptest::rootScreen();
    auto jump = YVWXDirectJumpManager::defaultManager();

    // The WeChat user the link was made for sees the answer over the root screen.
    apptest::signIn("10001", YVLoginManager::kLoginTypeWeChat, "oYvDemoUnion10001");
    jump->jumpQuestionDetailWithQstring(link);
    settle(0);
    // Asserted because the overlay is then taken from the back of this list.
    ASSERT_EQ(root->childViewControllers().size(), 2u);
    auto overlay = std::dynamic_pointer_cast<UINavigationController>(root->childViewControllers().back());
    ASSERT_TRUE(overlay);
    // The detail screen has a navigation bar of its own, the one whose delegate is called below,
    // so the controller's bar stays hidden.
    EXPECT_TRUE(overlay->isNavigationBarHidden());
    EXPECT_EQ(overlay->view()->superviewPointer(), root->view().get());
    auto detail = std::dynamic_pointer_cast<YVCoupleQuestionDetailViewController>(overlay->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->questionID, "12");
    EXPECT_EQ(detail->answerID, "3");
    // These two flags tell the roads apart: a matching user gets the jump flag without the guest
    // flag, while the guest road further down sets the guest flag.
    EXPECT_TRUE(detail->forJump);
    EXPECT_FALSE(detail->forGuest);
    // Its back arrow removes the overlay again.
    ASSERT_TRUE(detail->navigationBar->delegate());
    // Stands for a tap on the back arrow: the bar's delegate is asked directly. No item is passed.
    detail->navigationBar->delegate()->navigationBarShouldPopItem(detail->navigationBar.get(), nullptr);
    // The count falls from two to one and the view has lost its superview, so both the controller
    // and its view are gone.
    EXPECT_EQ(root->childViewControllers().size(), 1u);
    EXPECT_FALSE(overlay->view()->superviewPointer());

    // Another account, or a user signed in without WeChat: change account, with the photo; the
    // user stays signed in (no "logout").
    for (auto openID : {std::optional<std::string>("oSomeoneElse"), std::optional<std::string>()}) {
        apptest::signIn("10002", openID ? YVLoginManager::kLoginTypeWeChat : YVLoginManager::kLoginTypeQQ, openID);
        // Both names are observed, so an unwanted logout would show as a further entry and fail
        // the count of one.
        auto prompts =
            apptest::NotificationLog::observing({"logout", YVWXDirectJumpManager::kChangeAccountNotification});
        jump->jumpQuestionDetailWithQstring(link);
        ASSERT_EQ(prompts->userInfos.size(), 1u);
        EXPECT_EQ(prompts->entries, std::vector<std::string>{YVWXDirectJumpManager::kChangeAccountNotification});
        // The photo arrives decoded, with %3A as a colon and %2F as a slash, while jumpUrl carries
        // the link just as it was given, still encoded.
        EXPECT_EQ(prompts->userInfos[0], (nlohmann::json{{"loginType", "WeixinJumpChangeAccountLogin"},
                                                         {"photo", "http://127.0.0.1/p/a.png"},
                                                         {"jumpUrl", link}}));
        EXPECT_TRUE(YVLoginManager::sharedLoginManager()->userObject);
    }

    // The guest road opens the answer whoever is signed in.
    jump->directlyjumpQuestionDetailWithQstring("action=qudetail&qid=7&aid=8");
    auto guest = std::dynamic_pointer_cast<UINavigationController>(root->childViewControllers().back());
    ASSERT_TRUE(guest);
    auto guestDetail = std::dynamic_pointer_cast<YVCoupleQuestionDetailViewController>(guest->topViewController());
    ASSERT_TRUE(guestDetail);
    EXPECT_TRUE(guestDetail->forGuest);
    EXPECT_EQ(guestDetail->questionID, "7");
}

// Needs neither the server nor a launch, so it runs without the fixture. Places are the parts
// between the "&" signs, counted from 0. A link is accepted only when both a question and an
// answer are found; open id and photo may be missing.
TEST(QuestionLink, ValuesAreReadByPlaceAndByTheApplicationsKeyNamesOnlyWherePlacesGiveNone) {
    struct Case {
        const char* text;
        // No qid means that the link must be refused as a whole, and the other three are then not
        // looked at. In an accepted row an absent openID or photo means that the parser must
        // report none.
        std::optional<std::string> qid, aid, openID, photo;
    };
    // Traced for "action=qudetail&qid=1&openid=o": place 1 gives question 1 and place 2 gives
    // answer o; place 3 doesn't exist, so the open id is looked up by name and is o as well. For
    // "qid=1&x&aid", place 1 has no value and the name qid gives 1, but neither place 2 nor the
    // name aid has a value for the answer, so the link is refused. With two later qid parts, 5 and
    // 6, the first one wins.
    const Case cases[] = {
        {"action=qudetail&qid=1&aid=2&openid=o&x=y&photo=http://127.0.0.1/p.png", "1", "2", "o",
         "http://127.0.0.1/p.png"},
        // Places win over key names (1 question, 2 answer, 3 open id, 5 photo).
        {"action=qudetail&aid=3&qid=12", "3", "12", {}, {}},
        {"action=qudetail&qid=1&openid=o", "1", "o", "o", {}},
        {"photo=https%3A%2F%2F127.0.0.1%2Fp.png&openid=o&aid=2&qid=1", "o", "2", "1", "https://127.0.0.1/p.png"},
        // Other key texts: each value from its place.
        {"a=qudetail&b=1&c=2&d=o&e=x&f=http%3A%2F%2F127.0.0.1%2Fp.png", "1", "2", "o", "http://127.0.0.1/p.png"},
        {"action=qudetail&id=1&aid=2", "1", "2", {}, {}},
        {"x=qudetail&q=1=9&a=%E9%97%AE", "1", "问", {}, {}},
        // A place without a value: the first value under the application's name for it.
        {"action=qudetail&qid&aid=2&openid=o&x&y&qid=5&qid=6", "5", "2", "o", {}},
        {"qid=1&x&aid", {}, {}, {}, {}},
        // A photo is taken from the service's own hosts only.
        {"action=qudetail&qid=1&aid=2&openid=o&x=y&photo=p", "1", "2", "o", {}},
        {"action=qudetail&qid=1&aid=2&openid=o&x=y&photo=http%3A%2F%2Fevil.example%2Fp.png", "1", "2", "o", {}},
        {"action=qudetail&qid=1&aid=2&openid=o&x=y&photo=file%3A%2F%2F127.0.0.1%2Fetc%2Fpasswd", "1", "2", "o", {}},
        {"action=qudetail&qid=1=9&aid=2", "1", "2", {}, {}},               // a value ends at the next "="
        {"action=qudetail&qid=%E9%97%AE&aid=a%26b", "问", "a&b", {}, {}},  // values are percent-decoded
        {"action=qudetail&qid=&aid=", "", "", {}, {}},
        {"qid=1", {}, {}, {}, {}},
        {"aid=1", {}, {}, {}, {}},
        {"", {}, {}, {}, {}},
        {"&&&", {}, {}, {}, {}},
        {"=", {}, {}, {}, {}},
        {"qid", {}, {}, {}, {}},
        {"qid1&aid2", {}, {}, {}, {}},
        {"q=1", {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto link = YVWXDirectJumpManager::parseQuestionLink(c.text);
        // Asserted, so that the lines below can dereference qid once a link was returned.
        ASSERT_EQ(link.has_value(), c.qid.has_value());
        // A link refused as expected has no values to compare.
        if (!link) continue;
        EXPECT_EQ(link->questionID, *c.qid);
        EXPECT_EQ(link->answerID, *c.aid);
        EXPECT_EQ(link->openID, c.openID);
        EXPECT_EQ(link->photo, c.photo);
    }
}

// A remote notification: while active it only restarts the poll; one the user opened selects a
// tab and is reported.
TEST_F(ApplicationEntry, RemoteNotifications) {
    struct Case {
        nlohmann::json payload;
        bool opened;
        // Name and number of the last notification posted, in the form the log writes them.
        const char* posted;
        // An absent subtype means that no report may be sent. When there is one, alert is the text
        // the report must carry.
        std::optional<std::string> subtype, alert;
        int64_t tab;
    };
    // While the application is active only number 4 is posted. Once opened, a payload with type 1
    // or 2 posts 7, stays on the home tab and is reported as "cover"; one without a type posts 1
    // and selects tab 3. An alert that is a dictionary, or an aps that isn't one, doesn't stop the
    // handling: the tab is still selected and the report is still sent, without the text.
    const Case cases[] = {
        {{{"aps", {{"alert", "有新回答"}}}}, false, "toGetMsg:4", {}, {}, 0},
        {{{"aps", {{"alert", "有新回答"}}}}, true, "toGetMsg:1", "", "有新回答", 3},
        {{{"aps", {{"alert", "你的问题被采纳"}}}, {"type", 2}}, true, "toGetMsg:7", "cover", "你的问题被采纳", 0},
        {{{"type", 1}}, true, "toGetMsg:7", "cover", "", 0},
        {{{"aps", {{"badge", 3}}}}, true, "toGetMsg:1", "", "", 3},
        {{{"aps", {{"alert", {{"body", "x"}}}}}}, true, "toGetMsg:1", "", "", 3},
        {{{"aps", "not a dictionary"}}, true, "toGetMsg:1", "", "", 3},
    };
    launch();
    // Lets the launch's own requests and notifications finish before the first payload.
    settle(1);
    auto root = apptest::rootScreen();
    auto app = UIApplication::sharedApplication();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload.dump());
        // Each row starts at tab 0, so tab 3 afterwards is the payload's doing.
        root->setTabBarControllerToHomePage();
        // Reports of the row before, or of the launch, would otherwise be counted for this one.
        server.clearRequests();
        auto log = apptest::NotificationLog::observing({"toGetMsg"});
        // Only an opened notification finds the application in the background; the first row
        // arrives while it is active.
        if (c.opened) app->simulateEnterBackground();
        app->simulateRemoteNotification(c.payload, c.opened);
        settle(0.5);
        // Returning to the foreground posts 16 first.
        EXPECT_EQ(log->entries.back(), c.posted);
        EXPECT_EQ(log->count("toGetMsg:16"), c.opened ? 1u : 0u);
        EXPECT_EQ(root->tabBarController->selectedIndex(), c.tab);
        auto reports = server.requestsTo("/front/report");
        // Asserted before the first report is read below.
        ASSERT_EQ(reports.size(), c.subtype ? 1u : 0u);
        if (c.subtype) {
            // The whole query is compared, so a further field in the report fails too.
            EXPECT_EQ(reports[0].query,
                      (testenv::TestServer::Fields{{"type", "message"}, {"subtype", *c.subtype}, {"alert", *c.alert}}));
        }
        NSNotificationCenter::defaultCenter().removeObserver(log.get());
    }
}

// The launch options are not read: a notification that launched the application selects no tab
// and sends no report, as designed.
TEST_F(ApplicationEntry, NotificationThatLaunchedTheApplicationIsNotHandled) {
    // Observing starts before the launch, so that nothing posted during it is missed.
    auto log = apptest::NotificationLog::observing({"toGetMsg"});
    launch({{UIApplicationLaunchOptionsRemoteNotificationKey, {{"aps", {{"alert", "你有新消息"}}}}}});
    settle(1);
    EXPECT_EQ(apptest::rootScreen()->tabBarController->selectedIndex(), 0);
    // Number 1 is what an opened notification with a plain alert posts in the test above. Other
    // numbers may appear during a launch and aren't checked.
    EXPECT_EQ(log->count("toGetMsg:1"), 0u);
    // The launch work's usage-log upload goes to the same address; only a message report counts.
    auto reports = server.requestsTo("/front/report");
    std::erase_if(reports, [](const auto& r) { return r.queryValue("type") != "message"; });
    EXPECT_TRUE(reports.empty());
    NSNotificationCenter::defaultCenter().removeObserver(log.get());
}

TEST_F(ApplicationEntry, LifeCycleNotifications) {
    launch();
    // Observing starts after the launch, which keeps the launch's own notifications out of the
    // list compared below. The public account's notification is observed as well, to show that it
    // isn't posted when no WeChat user is signed in.
    auto log = apptest::NotificationLog::observing(
        {"AppStatusEnterBackground", "toGetMsg", "showLocationBtnAfterSetting", "kYVPublicInfoSignedSuccess"});
    auto app = UIApplication::sharedApplication();
    // A badge other than 0, so that the check at the end can tell that it was cleared.
    app->setApplicationIconBadgeNumber(5);
    app->simulateEnterBackground();
    app->simulateEnterForeground();
    // Order counts: the background notification comes first, then the two of the return, with
    // number 16 ahead of the location one.
    EXPECT_EQ(log->entries,
              (std::vector<std::string>{"AppStatusEnterBackground", "toGetMsg:16", "showLocationBtnAfterSetting"}));
    EXPECT_EQ(app->applicationIconBadgeNumber(), 0);
}

// Back in the foreground, a WeChat user is checked once for following the public account.
TEST_F(ApplicationEntry, PublicAccountCheckOnReturnToForeground) {
    bool bound = true;
    // The handler holds bound by reference and reads it at each request, so the test changes the
    // server's answer by setting the variable.
    server.on("/front/weixin/checkWxBind.jsp", [&bound](const testenv::TestServer::Request&) {
        return testenv::TestServer::Reply::text(std::string("<yovena><result><status>0</status></result><bindWeixin>") +
                                                (bound ? "true" : "false") + "</bindWeixin></yovena>");
    });
    launch();
    settle(1);
    auto app = UIApplication::sharedApplication();
    auto& defaults = NSUserDefaults::standardUserDefaults();
    // The trailing underscore is needed because signed is a keyword.
    auto signed_ = apptest::NotificationLog::observing({"kYVPublicInfoSignedSuccess"});
    // One trip to the background and back. The settle at its end lets the request and its answer
    // come through before anything is checked.
    auto foreground = [&] {
        app->simulateEnterBackground();
        app->simulateEnterForeground();
        settle(1);
    };

    apptest::signIn("10002", YVLoginManager::kLoginTypeQQ);
    // The server would answer true at this point, so a count of zero shows that the login type
    // alone kept the request from being sent.
    foreground();
    EXPECT_EQ(server.requestCountTo("/front/weixin/checkWxBind.jsp"), 0u) << "only for WeChat users";

    apptest::signIn("10001", YVLoginManager::kLoginTypeWeChat, "oYvDemoUnion10001");
    // Changed before the return to the foreground, since the request goes out during it.
    bound = false;
    foreground();
    EXPECT_EQ(server.requestCountTo("/front/weixin/checkWxBind.jsp"), 1u);
    // The open id given at sign-in travels as the unionId parameter.
    EXPECT_EQ(server.requestsTo("/front/weixin/checkWxBind.jsp").back().queryValue("unionId"), "oYvDemoUnion10001");
    // A negative answer leaves no record and posts nothing, so the next return asks again.
    EXPECT_FALSE(defaults.dictionaryForKey(AppDelegate::kPublicInfoBindKey));
    EXPECT_TRUE(signed_->entries.empty());

    bound = true;
    foreground();
    EXPECT_EQ(server.requestCountTo("/front/weixin/checkWxBind.jsp"), 2u);
    // The record is kept under the user's id, here 10001, and not as one flag for the whole
    // application.
    EXPECT_EQ(defaults.dictionaryForKey(AppDelegate::kPublicInfoBindKey), (nlohmann::json{{"10001", true}}));
    // Exactly one entry over all rounds so far: the QQ user's and the negative one added none.
    EXPECT_EQ(signed_->entries, (std::vector<std::string>{"kYVPublicInfoSignedSuccess"}));
    auto toasts = TMMessageCenter::defaultCenter();
    EXPECT_TRUE(toasts->isShowing());
    // Asserted because the text is read through this pointer next.
    ASSERT_TRUE(toasts->msgView());
    EXPECT_EQ(toasts->msgView()->msgText(), "恭喜您已成功关注微信公众账号");

    // The server would still say true; the unchanged count shows that no request went out at all.
    foreground();
    EXPECT_EQ(server.requestCountTo("/front/weixin/checkWxBind.jsp"), 2u) << "confirmed once, never asked again";
}

}  // namespace
