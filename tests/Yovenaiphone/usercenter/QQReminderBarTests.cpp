// The QQ reminder bar: its layout, the switch it asks for, what a successful or failed switch
// leaves on screen and in the usage log, and the rule by which screens show it.
#include <filesystem>

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVUserInfoProvider.h"
#include "Yovenaiphone/services/YVQQNotificationManager.h"
#include "Yovenaiphone/usercenter/YVQQNotificationBarOpenButton.h"
#include "Yovenaiphone/usercenter/YVQQNotificationBarView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIWindow.h"
#include "tests/Yovenaiphone/shell/ShellTestSupport.h"
#include "tests/support/Settle.h"

namespace {
using namespace shelltest;

// A complete "user" answer with the same id as the record from userWithReminder, so the fetched
// record stands for the same user with the reminder on or off.
std::string reminderUserXML(bool qqremind) {
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>0</status><message></message>"
               "</result><user id=\"u10001\"><nickname>小悠</nickname><settings><qqremind>") +
           (qqremind ? "true" : "false") + "</qqremind></settings></user></yovena>";
}

// With no value the record gets no settings object, which is a different state from settings with
// the reminder off. The rule test at the end needs both.
std::shared_ptr<YVUserObject> userWithReminder(std::optional<bool> qqremind) {
    auto u = std::make_shared<YVUserObject>();
    u->dataID = "u10001";
    if (qqremind) {
        u->settings = std::make_shared<YVUserSettingsObject>();
        u->settings->qqremind = *qqremind;
    }
    return u;
}

std::string usageLogText() { return readFile(documents(YVStatisticsManager::kLogFileName)); }

// Fixture with the bar in a key window and a QQ user whose reminder is off, the state in which the
// bar has something to offer. Each test sets the server's answers first and then taps.
class QQReminderBar : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The manager is shared and holds on to its submitter and provider. tapOpen() reads them
        // from it, so one left by an earlier test could be mistaken for the one this tap started.
        YVQQNotificationManager::resetForTesting();
        window = std::make_shared<UIWindow>();
        window->makeKeyAndVisible();
        bar = YVQQNotificationBarView::createWithFrameInfo(CGRectMake(0, 524, 320, 44), std::string("接收消息更方便"));
        bar->setSuperViewName4Statistic("QuestionDetailViewController");
        window->addSubview(bar);
        // The open button is found by position as the bar's last subview. A view added after it
        // would make the cast fail and stop the test at the assertion below.
        open = std::dynamic_pointer_cast<YVQQNotificationBarOpenButton>(bar->subviews().back());
        ASSERT_TRUE(open);
        auto login = YVLoginManager::sharedLoginManager();
        login->loginType = YVLoginManager::kLoginTypeQQ;
        login->userObject = userWithReminder(false);
    }
    // Taps the open button (or, while a spinner toast blocks touches, sends its action) and waits
    // until the switch and, after a success, the user record have been answered.
    void tapOpen(bool touchesBlocked = false) {
        if (touchesBlocked)
            open->button->sendActionsForControlEvents(UIControlEventTouchUpInside);
        else
            ASSERT_TRUE(yv::UITouchSimulation::tapView(*open->button));
        auto manager = YVQQNotificationManager::shareManager();
        auto submitter = manager->submitter;
        ASSERT_TRUE(submitter);
        // The submitter is captured by value, so the wait is for the request this tap started even
        // if the manager takes up another one meanwhile.
        ASSERT_TRUE(testenv::settle(0, [submitter] { return !submitter->isLoading(); }));
        // Looked up after the switch has been answered, because the record is fetched as a second
        // step following a success. After a failed first switch there is no provider and nothing
        // more to wait for.
        if (auto provider = manager->provider) {
            ASSERT_TRUE(testenv::settle(0, [provider] { return !provider->isLoading(); }));
        }
    }
    // Button and "已开通" label take turns in the same place, so both are checked: one visible and
    // the other hidden.
    bool offering() const { return !open->button->isHidden() && open->label->isHidden(); }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<YVQQNotificationBarView> bar;
    std::shared_ptr<YVQQNotificationBarOpenButton> open;
};
}  // namespace

// The dump fixes the frames and also the order of the subviews, which the fixture and the checks
// below rely on. The button ends at the bar's right edge (240 + 80 = 320), and its 58 by 26 image
// is centred in 80 by 44, with 11 points at each side and 9 above and below.
TEST_F(QQReminderBar, LaysOutTitleTextAndOpenButtonOverTheFullHeight) {
    EXPECT_EQ(bar->recursiveDescription(),
              "YVQQNotificationBarView frame={{0, 524}, {320, 44}}\n"
              "  UILabel frame={{11, 0}, {100, 44}} text=\"QQ消息提醒\"\n"
              "  UILabel frame={{90, 0}, {160, 44}} text=\"接收消息更方便\"\n"
              "  YVQQNotificationBarOpenButton frame={{240, 0}, {80, 44}}\n"
              "    UILabel frame={{0, 0}, {80, 44}} hidden text=\"已开通\"\n"
              "    UIButton frame={{0, 0}, {80, 44}}\n"
              "      UIImageView frame={{11, 9}, {58, 26}} image=\"qqNotificationOpenBtnBg.png\"\n");
    EXPECT_EQ(bar->backgroundColor()->hexString(), "#F9F9F9");
    auto labels = bar->subviews();
    auto title = std::dynamic_pointer_cast<UILabel>(labels[0]);
    ASSERT_TRUE(title && bar->infoLabel);
    EXPECT_EQ(title->textColor()->hexString(), "#666666");
    EXPECT_EQ(bar->infoLabel->textColor()->hexString(), "#B7B7B7");
    for (auto& l : {title, bar->infoLabel}) {
        EXPECT_EQ(l->font()->pointSize(), 13);
        EXPECT_EQ(l->textAlignment(), NSTextAlignment::Left);
    }
    EXPECT_EQ(open->label->textColor()->hexString(), "#999999");
    EXPECT_EQ(open->label->font()->pointSize(), 14);
    EXPECT_EQ(open->label->textAlignment(), NSTextAlignment::Center);
}

// A missing text still gives an info label, an empty one, so the button keeps its place as the
// third subview. The plain frame constructor adds no subviews at all, so a bar made that way has
// no button.
TEST_F(QQReminderBar, WithoutATextTheInfoLabelIsEmpty) {
    auto plain = YVQQNotificationBarView::createWithFrameInfo(CGRectMake(0, 0, 320, 44), std::nullopt);
    ASSERT_TRUE(plain->infoLabel);
    EXPECT_EQ(plain->infoLabel->text(), "");
    ASSERT_EQ(plain->subviews().size(), 3u);
    EXPECT_TRUE(std::dynamic_pointer_cast<YVQQNotificationBarOpenButton>(plain->subviews()[2]));
    EXPECT_TRUE(YVQQNotificationBarView::createWithFrame(CGRectMake(0, 0, 320, 44))->subviews().empty());
}

TEST_F(QQReminderBar, ASuccessfulSwitchShowsOpenedAndLogsTheClick) {
    // Two requests answer one tap: the switch itself, then a fresh user record. Both need a reply
    // here, since tapOpen() waits for the second as well.
    server.on(front("setuser"), TestServer::Reply::text(statusXML(0)));
    server.on(front("user"), TestServer::Reply::text(reminderUserXML(true)));
    int announced = 0;
    auto observer = std::make_shared<NSObject>();
    NSNotificationCenter::defaultCenter().addObserver(observer, "infoChangedQQNotif",
                                                      [&](const NSNotification&) { ++announced; });
    ASSERT_TRUE(offering());
    tapOpen();

    // The request: a form post with the single field qqremind = "true", then the user record.
    auto posts = server.requestsTo(front("setuser"));
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    ASSERT_EQ(posts[0].parts.size(), 1u);
    EXPECT_EQ(posts[0].parts[0].name, "qqremind");
    EXPECT_EQ(posts[0].parts[0].data, "true");
    ASSERT_EQ(server.requestCountTo(front("user")), 1u);
    EXPECT_TRUE(server.requestsTo(front("user"))[0].query.empty());

    EXPECT_TRUE(open->button->isHidden());
    EXPECT_FALSE(open->label->isHidden());
    EXPECT_EQ(open->label->frame(), open->button->frame());  // in the same place
    const std::string log = usageLogText();
    // Skips the first line of the log and compares the rest as a whole, so a second entry would
    // fail the test too. Fields without a value are written as "(null)". If the log had no line
    // break, npos + 1 would wrap to 0 and the whole text would be compared.
    EXPECT_EQ(log.substr(log.find('\n') + 1),
              "click;clickButton:qqNotificationOpen;fromA:QuestionDetailViewController;toA:(null);isLogin:true;"
              "extra:(null)\n");
    // The refreshed record is the signed-in user's; the bar asked for no announcement.
    EXPECT_TRUE(YVLoginManager::sharedLoginManager()->userObject->settings->qqremind);
    EXPECT_EQ(announced, 0);
    EXPECT_FALSE(YVLoadingCoverManager::defaultManager()->loadingView);
    EXPECT_FALSE(YVQQNotificationBarView::shouldShowForSignedInUser());  // the screens now hide the bar
}

// Each way of failing has to leave the bar ready for another try: button still offered, no log
// file, no fetch of the record and no cover left behind.
TEST_F(QQReminderBar, AFailedSwitchKeepsTheButtonAndLogsNothing) {
    struct Case {
        const char* name;
        TestServer::Reply reply;
        const char* toast;  // what the spinner toast ends with
    } cases[] = {
        {"refused with a message", TestServer::Reply::text(statusXML(7, "操作太频繁，请稍后再试")),
         "操作太频繁，请稍后再试"},
        {"refused without a message", TestServer::Reply::text(statusXML(3)), "服务器数据错误"},
        {"no result record", TestServer::Reply::text("<?xml version=\"1.0\"?><yovena/>"), "服务器数据不可用"},
        {"connection closed", TestServer::Reply::closing(), nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests add up over the loop; clearing them makes the count of 0 below speak for this
        // case.
        server.clearRequests();
        server.on(front("setuser"), c.reply);
        // The failure's text shows only when a spinner toast is up.
        TMMessageCenter::defaultCenter()->sendMessageWithLoading("提交中");
        // The spinner toast just put up blocks touches, so the button's action is sent directly.
        tapOpen(true);
        EXPECT_TRUE(offering());
        EXPECT_FALSE(std::filesystem::exists(documents(YVStatisticsManager::kLogFileName)));
        EXPECT_EQ(server.requestCountTo(front("user")), 0u);
        EXPECT_FALSE(YVLoadingCoverManager::defaultManager()->loadingView);
        auto center = TMMessageCenter::defaultCenter();
        // Where a text is expected, the spinner must have given way to it. For the closed
        // connection there is no expected text, and the toast's state is left open.
        EXPECT_FALSE(center->isShowLoading() && c.toast);
        if (c.toast) {
            EXPECT_NE(center->msgView()->recursiveDescription().find(c.toast), std::string::npos);
        }
        // Takes down whatever this case left on screen. The next case needs a spinner of its own,
        // and the last tap of the test is a real touch, which a remaining spinner would block.
        center->dissmissLoading();
        TMMessageCenter::resetForTesting();
    }
    // It can be tapped again, and then succeed.
    server.on(front("setuser"), TestServer::Reply::text(statusXML(0)));
    server.on(front("user"), TestServer::Reply::text(reminderUserXML(true)));
    tapOpen();
    EXPECT_FALSE(offering());
}

// The name set in SetUp is replaced after the button exists, so the bar has to pass it on to the
// button each time, not just at creation. The button's value at the time of the tap is what gets
// logged.
TEST_F(QQReminderBar, ThePageNameSetLaterNamesTheClick) {
    server.on(front("setuser"), TestServer::Reply::text(statusXML(0)));
    server.on(front("user"), TestServer::Reply::text(reminderUserXML(true)));
    bar->setSuperViewName4Statistic("YVPublishSuccessViewController");
    EXPECT_EQ(open->superViewName4Statistic, "YVPublishSuccessViewController");
    tapOpen();
    EXPECT_NE(usageLogText().find("fromA:YVPublishSuccessViewController;"), std::string::npos);
}

// Calls the manager directly, without the bar, to watch the two steps one by one: a cover without
// text during the switch, then the callback, then a cover saying 加载中 during the fetch of the
// record.
TEST_F(QQReminderBar, ACoverShowsWhileTheSwitchAndTheRecordAreFetched) {
    // The delays keep each step open long enough for its cover to be seen. With instant replies
    // both steps could be over within one wait.
    server.on(front("setuser"), TestServer::Reply::text(statusXML(0)).after(0.3));
    server.on(front("user"), TestServer::Reply::text(reminderUserXML(true)).after(0.3));
    auto manager = YVQQNotificationManager::shareManager();
    auto cover = YVLoadingCoverManager::defaultManager();
    std::vector<std::string> seen;
    // The callback notes the state of the cover at the moment it runs, since by the time the test
    // looks again the second cover is already up.
    manager->openQQNotificationWithSuccessNotifiSucceed(true, true, [&](bool ok) {
        seen.push_back(std::string(ok ? "YES" : "NO") + (cover->loadingView ? " covered" : " uncovered"));
    });
    ASSERT_TRUE(cover->loadingView);
    EXPECT_TRUE(!cover->textLabel || cover->textLabel->text().empty());  // the cover without a text
    int announced = 0;
    auto observer = std::make_shared<NSObject>();
    // Registered after the call but before the main loop runs on. The announcement waits for two
    // delayed answers, so it cannot be missed.
    NSNotificationCenter::defaultCenter().addObserver(observer, "infoChangedQQNotif",
                                                      [&](const NSNotification&) { ++announced; });
    ASSERT_TRUE(testenv::settle(0, [&] { return !seen.empty(); }));
    EXPECT_EQ(seen, std::vector<std::string>{"YES uncovered"});  // the switch's cover went first
    ASSERT_TRUE(cover->loadingView && cover->textLabel);
    EXPECT_EQ(cover->textLabel->text(), "加载中");
    EXPECT_EQ(announced, 0);
    auto provider = manager->provider;
    ASSERT_TRUE(testenv::settle(0, [provider] { return !provider->isLoading(); }));
    EXPECT_FALSE(cover->loadingView);
    EXPECT_EQ(announced, 1);  // asked for: announced once the record arrived
}

// The bar is for a signed-in QQ user whose reminder is not on. A record without settings counts as
// off, so the bar shows; other login types and signed-out users do not see it, whatever the
// setting.
TEST(QQReminderBarRule, ShownForAQQUserWithTheReminderOff) {
    struct Case {
        int64_t loginType;
        bool signedIn;
        std::optional<bool> qqremind;  // none: the record has no settings
        bool shown;
    } cases[] = {
        {YVLoginManager::kLoginTypeQQ, true, false, true},
        {YVLoginManager::kLoginTypeQQ, true, std::nullopt, true},
        {YVLoginManager::kLoginTypeQQ, true, true, false},
        {YVLoginManager::kLoginTypeQQ, false, false, false},
        {YVLoginManager::kLoginTypeWeChat, true, false, false},
        {YVLoginManager::kLoginTypeAccount, true, false, false},
        {YVLoginManager::kLoginTypeNone, false, std::nullopt, false},
    };
    auto login = YVLoginManager::sharedLoginManager();
    for (const auto& c : cases) {
        login->loginType = c.loginType;
        login->userObject = c.signedIn ? userWithReminder(c.qqremind) : nullptr;
        EXPECT_EQ(YVQQNotificationBarView::shouldShowForSignedInUser(), c.shown)
            << "login type " << c.loginType << ", signed in " << c.signedIn;
    }
    // This test has no fixture to clean up after it, so it puts the shared login manager back
    // itself.
    login->resetForTesting();
}
