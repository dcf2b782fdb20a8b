// Whole logins against the in-process demo service: the presented login screen with a quick login
// through the QQ application, the first-time overlay with the maker's account, the QQ account
// screen with picture rounds, and the service's side of QQ accounts.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "Yovenaiphone/data/YVCookieManager.h"
#include "Yovenaiphone/data/models/YVExchangeTicketContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/login/YVPicCodeViewController.h"
#include "Yovenaiphone/login/YVQQLoginInputViewController.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/login/YVWXBindViewController.h"
#include "Yovenaiphone/services/QLWeiXinLoginManager.h"
#include "Yovenaiphone/services/YVLoginHooks.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVPushManager.h"
#include "Yovenaiphone/services/YVWXBindManager.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/clients/QQLoginClient.h"
#include "platform/clients/WeChatClient.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UITouchSimulation.h"
#include "service/src/DemoService.h"
#include "tests/Yovenaiphone/login/LoginTestSupport.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

using namespace logintest;
using yv::QQLoginClient;

namespace {
// The application delegate's part for the QQ application's answers.
class QuickLoginAppDelegate : public NSObject, public UIApplicationDelegate {
public:
    // Sorts the answers by the application they come from. A QQ answer is passed to the login
    // manager to finish the quick login, a WeChat answer goes to the WeChat client and its verdict
    // is returned, and an address from elsewhere is accepted without further effect.
    bool applicationOpenURLSourceApplicationAnnotation(UIApplication*, const std::string& url,
                                                       const std::string& source, const nlohmann::json&) override {
        if (source == yv::AppConfig::shared().qqBundleId) manager()->resolveQuickLoginResult(url);
        if (source == yv::AppConfig::shared().wechatBundleId)
            return yv::WeChatClient::handleOpenURL(url, QLWeiXinLoginManager::sharedInstance());
        return true;
    }
};

// Runs each login against a real service started for that test alone, so what a test sees depends
// on the service's seeded accounts and not on scripted replies. Tests drive the screen by taps or
// direct calls, wait with until(), then look at the manager, the recorder and the service's log.
class LoginFlow : public ::testing::Test {
protected:
    void SetUp() override {
        DemoServiceOptions options;
        // The data lives in the sandbox, so users the service creates during a test do not end up
        // in the project's own data.
        options.dataDir = testenv::sandbox() + "/demo-service";
        // The service calls this while the test's own thread reads the log, hence the lock. It
        // captures the fixture, so the service has to be stopped before the fixture goes away, as
        // TearDown does.
        options.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            log.push_back(line);
        };
        service = std::make_unique<DemoService>(options);
        // Set before any login, because the device requests that follow a login or sign-out have
        // this token to report.
        YVPushManager::sharedPushManager()->m_deviceToken = "0123abcd";
        const int port = service->start();
        // A port of zero or less means the service did not start; going on would only make each
        // wait in the test run out.
        ASSERT_GT(port, 0);
        yv::AppConfig::shared().apiServer = "http://127.0.0.1:" + std::to_string(port);
        // The delegate is in place before the launch, since it is the one that receives the
        // answers of the QQ and WeChat applications.
        UIApplication::sharedApplication()->setDelegate(app);
        UIApplication::sharedApplication()->simulateLaunch();
        screen = std::make_unique<Screen>();
        // Started last, so that nothing posted during the launch or the building of the screen is
        // recorded.
        recorder = Recorder::start();
    }
    // Client requests are cancelled and drained while the service still runs, and only then is it
    // stopped, so no callback is left to run into a half-destroyed fixture.
    void TearDown() override {
        yv::HTTPClient::cancelAllOperations();
        testenv::settle();
        service->stop();
    }
    // Moves the clock on in small steps until `done`, waiting for network answers on the way.
    bool until(const std::function<bool()>& done) {
        // At most 400 steps of 0.1, which is 40 seconds of the moved clock. The condition given to
        // settle is never true, so each step gives the network its full turn before the clock
        // moves; moving the clock alone could fire timeouts before a local answer was read.
        for (int i = 0; i < 400 && !done(); ++i) {
            testenv::settle(0, [] { return false; });
            advance(0.1);
        }
        // Asked once more, because the loop may have ended at its limit and not because of `done`.
        return done();
    }
    // The login screen is the bottom of its stack whatever has been pushed over it. The result is
    // null if another kind of controller sits there.
    std::shared_ptr<YVQQLoginViewController> loginScreen(const std::shared_ptr<UINavigationController>& nav) {
        return std::dynamic_pointer_cast<YVQQLoginViewController>(nav->viewControllers().front());
    }
    // Lays the first-time login stack over the root screen, as the root screen does on "logout".
    std::shared_ptr<UINavigationController> layOverlay() {
        auto login = std::make_shared<YVQQLoginViewController>();
        // Set before the controller's view is put on screen below, so the screen comes up in its
        // first-time form.
        login->setBfirstTime(true);
        auto nav = std::make_shared<UINavigationController>(login);
        nav->setNavigationBarHidden(true);
        // The stack becomes a child of the root and is not presented. Tests therefore see it close
        // by its view losing its superview, whereas a presented login is watched through
        // presentedViewController().
        screen->root->addChildViewController(nav);
        nav->view()->setFrame(screen->root->view()->bounds());
        screen->root->view()->addSubview(nav->view());
        nav->didMoveToParentViewController(screen->root.get());
        advance(0.1);
        return nav;
    }

    // The push manager's "device" requests the service answered: "<action> result=<status>".
    std::vector<std::string> deviceRequests(size_t count) {
        std::vector<std::string> out;
        // The outcome of the wait is not looked at: if too few requests arrive, the shorter list
        // returned below makes the caller's comparison fail and shows what did arrive.
        waitFor([&] {
            std::lock_guard lock(logMutex);
            size_t n = 0;
            for (const auto& l : log) n += l.find("/front/device?") != std::string::npos;
            return n >= count;
        });
        // Taken only after the wait is over, since its condition locks the same mutex on each try.
        std::lock_guard lock(logMutex);
        for (const auto& l : log) {
            const size_t at = l.find("/front/device?action=");
            if (at == std::string::npos) continue;
            // 21 is the length of "/front/device?action=", so the text is cut from behind the
            // equals sign up to the next "&". A line with action=bind&... and later "result=0 "
            // becomes "bind result=0".
            const std::string action = l.substr(at + 21, l.find('&', at) - at - 21);
            const size_t result = l.find("result=");
            // A line without a result is kept with "?" in its place, so it shows up in the
            // comparison and is not lost. If no blank follows the result, the rest of the line is
            // taken.
            out.push_back(action + " " +
                          (result == std::string::npos ? "?" : l.substr(result, l.find(' ', result) - result)));
        }
        return out;
    }

    // Guards `log`, which the service fills while the test reads. Both are declared before the
    // service and so outlive it.
    std::mutex logMutex;
    std::vector<std::string> log;
    // Held by the fixture for the whole test, so the delegate is there whenever an outside
    // application answers.
    std::shared_ptr<QuickLoginAppDelegate> app = std::make_shared<QuickLoginAppDelegate>();
    std::unique_ptr<DemoService> service;
    std::unique_ptr<Screen> screen;
    std::shared_ptr<Recorder> recorder;
};
}  // namespace

TEST_F(LoginFlow, PresentedScreenWithAQuickLoginThroughTheQQApplication) {
    // The QQ stand-in's own account, as configured by default, is the service's demo user 10001.
    QQLoginClient::script().consent = QQLoginClient::ConsentAnswer::Approve;
    auto nav = YVQQLoginViewController::presentFrom(screen->root);
    advance(1);
    auto login = loginScreen(nav);
    // The tap goes to the real button, so the way from the button through the QQ application and
    // back through the application delegate is covered too.
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*login->loginView->viewWithTag(YVQQLoginView::kQQButtonTag)));
    // Both conditions are needed: the user object can be there while the screen is still being
    // dismissed.
    ASSERT_TRUE(until([&] { return manager()->userObject && !screen->root->presentedViewController(); }));

    EXPECT_EQ(manager()->userObject->nickname, "小悠同学");
    EXPECT_EQ(manager()->uin, "10001");
    EXPECT_EQ(manager()->loginType, YVLoginManager::kLoginTypeQQ);
    // The login type is also written to the defaults, not just held by the manager.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().integerForKey(YVLoginManager::kLoginTypeKey), 2);
    EXPECT_TRUE(YVCookieManager::share()->cookieAvailible());
    EXPECT_FALSE(manager()->qqSKEY()) << "the SKEY served its exchange";
    // The QQ client's own success comes first, before the exchange. The other three follow once
    // the user has been fetched, in the order of a presented login.
    EXPECT_EQ(recorder->loginNames(), (std::vector<std::string>{"kQQLoginServiceDidSuccessNotification", "loginInfo",
                                                                "loginRefreshInfoForMyInfo", "login"}));
    EXPECT_EQ(deviceRequests(1), std::vector<std::string>{"bind result=0"}) << "bound with the new session";

    // Signing out unbinds with the session it ends, then the session is gone.
    manager()->loginOut();
    // result=0 for the unbind shows that the service still accepted the session. The request must
    // therefore be made before the cookies are cleared, and the next check shows that they are
    // cleared by the end.
    EXPECT_EQ(deviceRequests(2), (std::vector<std::string>{"bind result=0", "unbind result=0"}));
    EXPECT_FALSE(YVCookieManager::share()->cookieAvailible());
}

TEST_F(LoginFlow, FirstTimeOverlayWithTheMakersAccount) {
    // The hook replaces the maker's login with an immediate success. The account is then known
    // only through the id the second hook returns, which the service maps to its user.
    YVLoginHooks::shared().kazelLogin = [] {
        NSNotificationCenter::defaultCenter().postNotificationName(
            YVLoginManager::kazelLoginServiceDidSuccessNotification);
    };
    YVLoginHooks::shared().kazelID = [] { return std::optional<std::string>("kz_demo_10002"); };
    auto nav = layOverlay();
    auto login = loginScreen(nav);
    EXPECT_EQ(login->loginViewStyle(), 0);
    login->loginView->kzloginBtnClick();
    ASSERT_TRUE(until([&] { return manager()->userObject != nullptr; }));
    EXPECT_EQ(manager()->userObject->nickname, "老王爱钓鱼");
    EXPECT_EQ(manager()->loginType, YVLoginManager::kLoginTypeAccount);
    // The overlay posts "login" first and the refresh after it, with no "loginInfo", unlike the
    // presented screen in the test before.
    EXPECT_EQ(recorder->loginNames(), (std::vector<std::string>{"login", "loginRefreshInfoForMyInfo"}));
    EXPECT_FALSE(nav->view()->superview()) << "the overlay is gone";
    // Taking the view away is not enough; a controller left as a child would stay alive below the
    // root.
    EXPECT_TRUE(screen->root->childViewControllers().empty());
}

TEST_F(LoginFlow, FirstWeChatLoginOfANonFollowerShowsTheBindingIntroduction) {
    yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::WeChat, true);
    // The WeChat client answers with consent by itself, so the tap below leads through the whole
    // sign-in without further steps.
    yv::WeChatClient::script().answer = yv::WeChatClient::Answer::Allow;
    auto nav = layOverlay();
    auto login = loginScreen(nav);
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*login->loginView->viewWithTag(YVQQLoginView::kWeixinButtonTag)));
    // The introduction is pushed onto the same stack, so the top controller tells when the login
    // has gone through. The overlay is still there at this point, although the user object is
    // already set.
    ASSERT_TRUE(
        until([&] { return std::dynamic_pointer_cast<YVWXBindViewController>(nav->topViewController()) != nullptr; }));
    EXPECT_EQ(manager()->userObject->nickname, "老王爱钓鱼");
    EXPECT_EQ(manager()->loginType, YVLoginManager::kLoginTypeWeChat);
    EXPECT_EQ(manager()->openID, "oYvDemoUnion10002") << "the WeChat union id";
    auto bind = std::dynamic_pointer_cast<YVWXBindViewController>(nav->topViewController());
    EXPECT_TRUE(bind->bfirstTime);
    EXPECT_FALSE(bind->bFromMsgCenter);

    // "知道了" ends the first login: the overlay goes and "login" is posted.
    recorder->clear();
    bind->closeBtnClick();
    EXPECT_FALSE(nav->view()->superview());
    EXPECT_EQ(recorder->loginNames(), std::vector<std::string>{"login"});

    // Signing out signs the WeChat session out too.
    manager()->loginOut();
    EXPECT_FALSE(QLWeiXinLoginManager::sharedInstance()->isLoggedIn());
}

// The public-account check of a first WeChat login that gets no answer (its request meets no
// service): the login ends as for a non-follower, and the next WeChat login asks again.
TEST_F(LoginFlow, FirstWeChatLoginWhoseCheckFailsEndsAsNotFollowingAndAsksAgainNextTime) {
    yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::WeChat, true);
    yv::WeChatClient::script().answer = yv::WeChatClient::Answer::Allow;
    // The server is made only to be given a free port and is gone at the end of the block, so a
    // connection to that port finds nobody listening.
    int closedPort;
    {
        testenv::TestServer gone;
        closedPort = gone.port();
    }
    int checks = 0;
    // Redirects only the check, not the whole login: the address is swapped just around the call
    // and put back right after it. This works because the check takes its address when it is
    // started. The locals are captured by reference, so the hook may not be called once this test
    // has returned.
    YVLoginHooks::shared().wxBindCheck = [&](std::function<void(bool)> done, std::function<void()> unanswered) {
        auto& config = yv::AppConfig::shared();
        const std::string live = config.apiServer;
        // Only the first check goes to the closed port; the second one finds the running service.
        if (++checks == 1) config.apiServer = "http://127.0.0.1:" + std::to_string(closedPort);
        YVWXBindManager::shareManager()->wxBindCheck(std::move(done), std::move(unanswered));
        config.apiServer = live;
    };
    auto bindOnTop = [](const std::shared_ptr<UINavigationController>& nav) {
        return std::dynamic_pointer_cast<YVWXBindViewController>(nav->topViewController());
    };
    // Counts the checks that reached the service, as opposed to `checks`, which counts the ones
    // that were started. The difference between the two is the unanswered one.
    auto checkRequests = [&] {
        std::lock_guard lock(logMutex);
        return std::count_if(log.begin(), log.end(), [](const std::string& l) {
            return l.find("/front/weixin/checkWxBind.jsp") != std::string::npos;
        });
    };
    auto& defaults = NSUserDefaults::standardUserDefaults();

    auto nav = layOverlay();
    ASSERT_TRUE(
        yv::UITouchSimulation::tapView(*loginScreen(nav)->loginView->viewWithTag(YVQQLoginView::kWeixinButtonTag)));
    ASSERT_TRUE(until([&] { return bindOnTop(nav) != nullptr; })) << "the login ends although the check failed";
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(checkRequests(), 0);
    EXPECT_EQ(manager()->userObject->nickname, "老王爱钓鱼");
    EXPECT_TRUE(bindOnTop(nav)->bfirstTime);
    // An unanswered check must not be stored as done, or this installation would never ask again.
    // Nothing is stored about the binding either.
    EXPECT_FALSE(defaults.boolForKey(YVQQLoginViewController::kPublicInfoKey)) << "still due";
    EXPECT_FALSE(defaults.dictionaryForKey(YVQQLoginViewController::kPublicInfoBindKey));
    recorder->clear();
    bindOnTop(nav)->closeBtnClick();
    EXPECT_FALSE(nav->view()->superview());
    EXPECT_EQ(recorder->loginNames(), std::vector<std::string>{"login"});

    // The next WeChat login of the installation asks again, and the answer settles it.
    manager()->loginOut();
    auto again = layOverlay();
    ASSERT_TRUE(
        yv::UITouchSimulation::tapView(*loginScreen(again)->loginView->viewWithTag(YVQQLoginView::kWeixinButtonTag)));
    ASSERT_TRUE(until([&] { return bindOnTop(again) != nullptr; }));
    // Two checks started and one received: the first never got to the service, the second was
    // answered and sets the flag.
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(checkRequests(), 1) << "asked of the service";
    EXPECT_TRUE(defaults.boolForKey(YVQQLoginViewController::kPublicInfoKey));
}

// A WeChat sign-in whose user information has no union id: there is nothing to check, and the
// presented screen ends the login as for a non-follower.
TEST_F(LoginFlow, FirstWeChatLoginWithoutAUnionIdEndsAsNotFollowing) {
    yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::WeChat, true);
    // Posts the success directly with user information that holds an openid and a nickname but no
    // union id, which the scripted WeChat client of the tests above does provide.
    YVLoginHooks::shared().weixinLogIn = [] {
        NSNotificationCenter::defaultCenter().postNotificationName(
            YVLoginManager::kWeiXinLoginServiceDidSuccessNotification, nullptr,
            nlohmann::json{{"kWeiXinLoginOpenID", "oYvDemoOpen10002"},
                           {"kWeiXinLoginAccessToken", "at"},
                           {"kWeiXinLoginRefreshToken", "wx-refresh-demo-10002"},
                           {"kWeiXinLoginUserInfo", {{"openid", "oYvDemoOpen10002"}, {"nickname", "老王爱钓鱼"}}}});
    };
    auto nav = YVQQLoginViewController::presentFrom(screen->root);
    advance(1);
    ASSERT_TRUE(
        yv::UITouchSimulation::tapView(*loginScreen(nav)->loginView->viewWithTag(YVQQLoginView::kWeixinButtonTag)));
    ASSERT_TRUE(
        until([&] { return std::dynamic_pointer_cast<YVWXBindViewController>(nav->topViewController()) != nullptr; }));
    EXPECT_EQ(manager()->userObject->nickname, "老王爱钓鱼");
    // The manager keeps the union id under this name, as the follower test shows, so it stays
    // empty here even though an openid was delivered.
    EXPECT_FALSE(manager()->openID);
    // False because this login is presented; the same introduction in the overlay has it set.
    EXPECT_FALSE(std::dynamic_pointer_cast<YVWXBindViewController>(nav->topViewController())->bfirstTime);
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults().boolForKey(YVQQLoginViewController::kPublicInfoKey));
    std::lock_guard lock(logMutex);
    // Shows that the check was not sent at all, as opposed to sent and failed.
    for (const auto& line : log) EXPECT_EQ(line.find("checkWxBind"), std::string::npos) << line;
}

TEST_F(LoginFlow, SkippingTheOverlayClosesIt) {
    auto nav = layOverlay();
    std::shared_ptr<UIButton> skip;
    // The button is found by its title among the direct subviews. If the title changes, the ASSERT
    // below reports it before the tap would use a null pointer.
    for (auto& v : loginScreen(nav)->loginView->subviews())
        if (auto b = std::dynamic_pointer_cast<UIButton>(v); b && b->currentTitle() == "跳过直接进入") skip = b;
    ASSERT_TRUE(skip);
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*skip));
    // Holds directly after the tap, without moving the clock.
    EXPECT_FALSE(nav->view()->superview());
    EXPECT_TRUE(recorder->loginNames().empty());
}

TEST_F(LoginFlow, QQAccountScreenWithPictureRoundsThenTheExchange) {
    // With no QQ application to hand over to, the quick-login button leads to the account screen
    // instead.
    yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::QQ, false);
    auto nav = YVQQLoginViewController::presentFrom(screen->root);
    advance(1);
    auto login = loginScreen(nav);
    login->loginView->qqQuickLoginBtnClick();
    advance(1);
    auto input = std::dynamic_pointer_cast<YVQQLoginInputViewController>(nav->topViewController());
    ASSERT_TRUE(input);
    // The account screen has made itself the manager's delegate, so the results of the password
    // login, such as the request for a picture, go to it.
    EXPECT_EQ(manager()->delegate().get(), input.get());

    input->accountField->setText("5550123");
    input->pwdField->setText(yv::AppConfig::shared().qqDemoPassword);
    input->loginBtnClick();
    // Waits for any change of the top controller; the check after it makes sure that it is the
    // picture screen.
    ASSERT_TRUE(until([&] { return nav->topViewController() != input; }));
    auto picture = std::dynamic_pointer_cast<YVPicCodeViewController>(nav->topViewController());
    ASSERT_TRUE(picture) << "a first password login on this device asks for a picture";

    picture->codePicTextFiled->setText("????");
    picture->onSubmitPicBottonPress(nullptr);
    advance(1);
    EXPECT_EQ(nav->topViewController(), picture) << "a wrong code brings another picture to the same screen";
    // The rejected text is still in the field, so the next code has to replace it.
    EXPECT_EQ(picture->codePicTextFiled->text(), "????");

    // The code is read only now, because the wrong attempt brought a new picture and a code
    // fetched earlier would belong to the old one.
    picture->codePicTextFiled->setText(QQLoginClient::currentPictureCode());
    picture->onSubmitPicBottonPress(nullptr);
    ASSERT_TRUE(until([&] { return manager()->userObject && !screen->root->presentedViewController(); }));
    // The name ends in the last four digits of 5550123, the number entered above.
    EXPECT_EQ(manager()->userObject->nickname, "QQ用户0123") << "a QQ number new to the service";
    // No loginRefreshInfoForMyInfo here, unlike the quick login: the two ways into a presented
    // login differ in this.
    EXPECT_EQ(recorder->loginNames(),
              (std::vector<std::string>{"kQQLoginServiceDidSuccessNotification", "loginInfo", "login"}));
}

TEST_F(LoginFlow, QQAccountScreenInTheOverlayClosesIt) {
    yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::QQ, false);
    // Leaves two things behind that the test needs: the number remembered as the last account, and
    // this device known for it, so that no picture round comes between password and login.
    signInWithQQClient("100002");  // this device passed the picture check for the number before
    auto nav = layOverlay();
    loginScreen(nav)->pushInputViewController();
    advance(1);
    auto input = std::dynamic_pointer_cast<YVQQLoginInputViewController>(nav->topViewController());
    ASSERT_TRUE(input);
    EXPECT_EQ(input->accountField->text(), "100002") << "the last account";
    EXPECT_EQ(input->LogoImgView->frame().origin.y, 85);
    input->pwdField->setText(yv::AppConfig::shared().qqDemoPassword);
    input->loginBtnClick();
    ASSERT_TRUE(until([&] { return manager()->userObject != nullptr; }));
    EXPECT_EQ(manager()->userObject->nickname, "老王爱钓鱼");
    EXPECT_FALSE(nav->view()->superview());
    // The overlay again posts no "loginInfo", and from the account screen there is no refresh
    // either.
    EXPECT_EQ(recorder->loginNames(), (std::vector<std::string>{"kQQLoginServiceDidSuccessNotification", "login"}));
}

// ---- the service's side ----------------------------------------------------------------------------

TEST_F(LoginFlow, TheServiceTakesQQNumbersWithTheStandInsKeys) {
    // Sends one exchange without any login screen and returns the parsed answer, or null if the
    // request failed or the answer was of another type. The class information tells the submitter
    // what to parse the answer into.
    auto exchange = [&](const TMParams& fields) {
        auto submitter = std::make_shared<TMFormDataSubmiter>("login", std::nullopt, std::vector<std::string>{},
                                                              &YVExchangeTicketContainerObject::classInfo());
        submitter->setParams(fields);
        // `done` is set on success and on failure alike, so the wait below ends either way, and a
        // null answer then tells the two apart.
        struct Listener : NSObject, TMFormDataSubmiterDelegate {
            std::shared_ptr<YVExchangeTicketContainerObject> answer;
            bool done = false;
            void submitterDidFinishLoadWithResult(TMFormDataSubmiter*,
                                                  const std::shared_ptr<TMSerializable>& r) override {
                answer = std::dynamic_pointer_cast<YVExchangeTicketContainerObject>(r);
                done = true;
            }
            void submitterDidFinishLoadWithError(TMFormDataSubmiter*, const NSError&) override { done = true; }
        };
        // Held by this lambda until the wait is over, so it is there when the submitter calls
        // back.
        auto listener = std::make_shared<Listener>();
        submitter->setDelegate(listener);
        submitter->startRefresh();
        // EXPECT and not ASSERT, because the lambda returns a value and ASSERT can only leave a
        // function without one.
        EXPECT_TRUE(waitFor([&] { return listener->done; }));
        return listener->answer;
    };
    // The rows build on each other: "same" is compared with the id that the "new" row before it
    // received. Swapping those two, or putting a row with another new number between them, breaks
    // the comparison.
    struct Case {
        const char* name;
        std::string uin, skey;
        int64_t status;
        std::string uid;  // "new": a user made for the number
    } cases[] = {
        {"a seeded account's number", "100001", "@Xy3kP0qZ7", 0, "10001"},
        {"its demo key", "100001", "@demo10001", 0, "10001"},
        {"a new number", "7654321", "@a1b2c3d4e", 0, "new"},
        {"the same number again", "7654321", "@zzzzzzzzz", 0, "same"},
        {"a key of another form", "100001", "not-a-key", 3, ""},
        {"a number of another form", "0123", "@a1b2c3d4e", 3, ""},
    };
    std::string madeId;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Uses the login screen's own field builder, so the service is tested with the same fields
        // the application sends.
        auto answer = exchange(YVCredentialExchangeViewController::qqExchangeFields(c.uin, c.skey));
        ASSERT_TRUE(answer && answer->result);
        EXPECT_EQ(answer->result->status, c.status);
        // A refused row ends here, since it has neither a uid nor a secret to compare.
        if (c.status != 0) continue;
        ASSERT_TRUE(answer->ticket);
        const std::string uid = answer->ticket->uid.value_or("");
        if (std::string(c.uid) == "new") {
            // A number unknown to the service must get a user of its own and not fall back to the
            // seeded one. Its id is kept for the next row, where a different key with the same
            // number has to lead to the same user.
            EXPECT_NE(uid, "10001");
            madeId = uid;
        } else if (std::string(c.uid) == "same") {
            EXPECT_EQ(uid, madeId);
        } else {
            EXPECT_EQ(uid, c.uid);
        }
        // Each accepted row must carry a secret, because without one the application treats the
        // exchange as failed even with status 0.
        EXPECT_FALSE(answer->ticket->secret.value_or("").empty());
    }
}
