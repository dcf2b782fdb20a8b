// The web login screen's address rules, and the whole sign-in and sign-out through the facade
// and the application's glue against the demo service's stand-in of the account service.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "KazelPassport/KZAImageHelper.h"
#include "KazelPassport/KZAKazelLoginViewController.h"
#include "KazelPassport/KZAPKeyChain.h"
#include "KazelPassport/KZAProgressOverlay.h"
#include "KazelPassport/KZAUserInfo.h"
#include "KazelPassport/KZAccountInterface.h"
#include "KazelPassport/KazelPassport.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUI/TMMessageView.h"
#include "Yovenaiphone/services/YVKZLoginManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowInput.h"
#include "platform/uikit/WebViewFailure.h"
#include "service/src/DemoService.h"
#include "tests/KazelPassport/KazelPassportTestSupport.h"
#include "tests/support/HostileAnswers.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

namespace {
using testenv::TestServer;

// The screen shown by the facade over a key window, its page served by a test server.
class KZAWebLoginTest : public ::testing::Test {
protected:
    // Opens the login screen, so every test of this fixture starts with the page loaded. The
    // addresses are set and the page is registered first, because showing the screen starts the
    // load at once.
    void SetUp() override {
        auto& config = yv::AppConfig::shared();
        config.accountMobileAddress = server.url("/kz");
        config.accountReturnURL = server.url("/kz/done");
        config.accountHelpThreadAddress = server.url("/kz/bbs/forum.php?mod=viewthread");
        config.accountServer = config.accountSecureServer = server.url("/kz/");
        server.on("/kz/wap/index", TestServer::Reply::text("<html><body><p>login</p></body></html>")
                                       .header("Content-Type", "text/html; charset=utf-8"));
        // The facade shows its screen over the key window, so one has to exist before the call.
        window = testenv::keyWindow();
        KazelPassport::sharedInstance()->loginSuccessBlockLoginFailBlock(
            [this](const std::string& kzid, const std::shared_ptr<KZAUserInfo>& info) {
                successes.push_back(kzid);
                lastInfo = info;
                // The caller runs before the keychain holds the account.
                keychainHadItDuringCallback = KazelPassport::sharedInstance()->getKzid().has_value();
            },
            [this](const NSError& e) { errors.push_back(e); });
        // Held here so that the tests can still ask about the screen after it has been closed.
        nav = KazelPassport::sharedInstance()->navigationController;
        screen = std::dynamic_pointer_cast<KZAKazelLoginViewController>(nav->viewControllers().front());
        testenv::settle();
    }

    // The measure for "still open" in all tests below: a closed screen is alive through the
    // fixture but has no window.
    bool onWindow() const { return nav->view()->window() != nullptr; }
    // Puts an address to the screen as a clicked link would, by calling the web view's delegate
    // method directly. Nothing is loaded; true means that the web view would be allowed to load
    // it.
    bool ask(const std::string& url) {
        return screen->webViewShouldStartLoadWithRequestNavigationType(screen->webView.get(), NSURLRequest(url),
                                                                       UIWebViewNavigationType::LinkClicked);
    }

    TestServer server;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<KZAKazelLoginViewController> screen;
    std::vector<std::string> successes;
    std::shared_ptr<KZAUserInfo> lastInfo;
    // Starts as true, so that the later check for false can pass only if the callback really ran.
    bool keychainHadItDuringCallback = true;
    std::vector<NSError> errors;
};

TEST_F(KZAWebLoginTest, ScreenLoadsTheLoginPageOverTheWindow) {
    EXPECT_TRUE(onWindow());
    EXPECT_EQ(screen->title(), "卡泽");
    EXPECT_TRUE(nav->isNavigationBarHidden());
    ASSERT_EQ(server.requestCountTo("/kz/wap/index"), 1u);
    auto r = server.requestsTo("/kz/wap/index")[0];
    // Built in this fixed order and not sorted. The return address is escaped as a whole, so that
    // its own colon and slashes do not disturb the query.
    EXPECT_EQ(r.rawQuery, "client_id=2001&v=5&ru=" + yv::Text::percentEscape(server.url("/kz/done")));
    EXPECT_EQ(screen->webView->pageText(), "login");
    // A skin of 1 adds skin=red in front of the return address; the page loaded above has no skin
    // parameter.
    EXPECT_EQ(
        KZAKazelLoginViewController::loginPageAddress(1),
        server.url("/kz/wap/index?client_id=2001&v=5&skin=red&ru=") + yv::Text::percentEscape(server.url("/kz/done")));
    EXPECT_FALSE(screen->loadingIndicator);  // hidden once the page finished
    // The page over the whole screen, and the bar behind the status bar in the plain skin's green.
    const std::string page = screen->requestString;
    // The whole tree as text: any view added, lost or moved shows here. The document is 51 high,
    // less than the screen, and the last view is the strip of 20 for the status bar.
    EXPECT_EQ(screen->view()->recursiveDescription(),
              "UIView frame={{0, 0}, {320, 568}}\n"
              "  UIWebView frame={{0, 0}, {320, 568}} url=\"" +
                  page +
                  "\"\n"
                  "    UIScrollView frame={{0, 0}, {320, 568}} contentSize={320, 51}\n"
                  "      UIWebDocumentView frame={{0, 0}, {320, 51}}\n"
                  "  UIView frame={{0, 0}, {320, 20}}\n");
    // The last subview is the one drawn on top, here the strip. Its green part is 0x91, that is
    // 145 of 255.
    auto bar = screen->view()->subviews().back();
    ASSERT_TRUE(bar->backgroundColor());
    EXPECT_NEAR(bar->backgroundColor()->green, 0x91 / 255.0, 1e-9);
    // The outer scroll view stays still.
    EXPECT_FALSE(screen->webView->scrollView()->scrollEnabled);
}

// Decides which addresses may report a sign-in. Only the callback scheme and the configured return
// address may; a page elsewhere can carry the same parameters and is just a page.
TEST_F(KZAWebLoginTest, AddressTable) {
    const std::string cb = "kzpassportscheme://login";
    struct Case {
        const char* name;
        std::string url;
        // True lets the web view go there. A refused address may still have had an effect, which
        // the counts show.
        bool load;         // the screen's answer
        size_t successes;  // total so far
        size_t errors;     // total so far
        bool stillOnWindow;
    };
    // The counts are running totals on one screen, so the order of the rows matters. The port is
    // part of the match: the return path on port 1 counts as foreign. The error on the callback
    // closes the screen, and the result asked for after that is still delivered. The last row
    // repeats it and adds nothing, so one address gives one sign-in.
    const std::vector<Case> cases = {
        {"foreign host with #kzid=", "http://evil.example/p#kzid=666&status=0", true, 0, 0, true},
        {"foreign host with ?kzid=", "http://evil.example/p?kzid=666", true, 0, 0, true},
        {"foreign host with an error status", "http://evil.example/p#status=3&statusText=x", true, 0, 0, true},
        {"the return host on another port", "http://127.0.0.1:1/kz/done#kzid=1&status=0", true, 0, 0, true},
        // An account id without a value is no sign-in: refused, and the page stays for another try.
        {"the return host with an empty account id", server.url("/kz/done/ok") + "#kzid=&userid=9&status=0", false, 0,
         1, true},
        {"error status on the callback", cb + "?status=10019&statusText=%E5%87%BA%E9%94%99", false, 0, 2, false},
        {"callback with the result in the fragment",
         cb + "#kzid=123&userid=9&uniqname=Ann&gender=0&avatarSmall=s&status=0", false, 1, 2, false},
        {"the same address again", cb + "#kzid=123&userid=9&uniqname=Ann&gender=0&avatarSmall=s&status=0", false, 1, 2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ask(c.url), c.load);
        EXPECT_EQ(successes.size(), c.successes);
        EXPECT_EQ(errors.size(), c.errors);
        EXPECT_EQ(onWindow(), c.stillOnWindow);
    }
    // Fatal, because both errors are read by index.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].domain, "KazelPassportErrorDomain");
    // This error is the library's own, for an account id that is there but empty. Its code and
    // text are constants of the screen, not taken from the address.
    EXPECT_EQ(errors[0].code, KZAKazelLoginViewController::kKzidMissingCode);
    EXPECT_EQ(errors[0].localizedDescription, KZAKazelLoginViewController::kKzidMissingText);
    EXPECT_EQ(errors[1].domain, "KazelPassportErrorDomain");
    EXPECT_EQ(errors[1].code, 10019);
    // The status text arrives unescaped: %E5%87%BA%E9%94%99 is the two characters expected here.
    EXPECT_EQ(errors[1].localizedDescription, "出错");
    // The user info repeats the status as text beside the number in the code.
    EXPECT_EQ((*errors[1].userInfo)["error"], "10019");
    ASSERT_EQ(successes.size(), 1u);
    EXPECT_EQ(successes[0], "123");
    EXPECT_EQ(lastInfo->kzid, "123");
    EXPECT_EQ(lastInfo->userId, "9");
    EXPECT_EQ(lastInfo->uniqName, "Ann");
    // The address carried gender=0, which the record holds as "2". The next test shows that 1
    // stays "1".
    EXPECT_EQ(lastInfo->sex, "2");
    EXPECT_EQ(lastInfo->tinyAvatar, "s");
    // First the caller hears of the account, then it is stored. A caller that reads the keychain
    // inside its callback finds nothing there yet and has to use what it was given.
    EXPECT_FALSE(keychainHadItDuringCallback);
    EXPECT_EQ(KazelPassport::sharedInstance()->getKzid(), "123");
    EXPECT_EQ(KazelPassport::sharedInstance()->getUserInfo()->uniqName, "Ann");
    EXPECT_TRUE(UIApplication::sharedApplication()->openedURLs().empty());  // never handed to the system
    // A web sign-in leaves the login type at 0, in contrast to the native login, which sets 5.
    EXPECT_EQ(KazelPassport::sharedInstance()->getCurrentLoginType(), "未登录");
}

TEST_F(KZAWebLoginTest, ResultFromTheReturnHostAndItsGender) {
    // Answered with true, unlike the callback scheme, although the result is taken and the screen
    // closes just the same.
    EXPECT_TRUE(ask(server.url("/kz/done/ok") + "#kzid=77&gender=1&status=0"));
    ASSERT_EQ(successes.size(), 1u);
    EXPECT_EQ(lastInfo->sex, "1");
    EXPECT_FALSE(onWindow());
}

TEST_F(KZAWebLoginTest, PagesTheScreenHandsElsewhere) {
    auto app = UIApplication::sharedApplication();
    // The handler claims every address, so that opening one outside the screen succeeds and is
    // recorded.
    app->setURLHandler([](const std::string&) { return true; });
    EXPECT_FALSE(ask(server.url("/kz/static/agreement.html")));
    EXPECT_FALSE(ask(server.url("/kz/bbs/forum.php?mod=viewthread&tid=1")));
    // The help link was asked with tid=1 and opened with tid=1024, so it is not the clicked
    // address that is passed on. The agreement's address is passed on unchanged.
    EXPECT_EQ(app->openedURLs(), (std::vector<std::string>{server.url("/kz/static/agreement.html"),
                                                           server.url("/kz/bbs/forum.php?mod=viewthread&tid=1024")}));
    // The return address without a result loads the login page again.
    server.clearRequests();
    EXPECT_FALSE(ask(server.url("/kz/done/")));
    testenv::settle();
    // The load from SetUp() was cleared from the list, so this one request is the page being
    // fetched anew.
    EXPECT_EQ(server.requestCountTo("/kz/wap/index"), 1u);
    // A result without an account id changes nothing; a back link closes without a result.
    EXPECT_TRUE(ask(server.url("/kz/done") + "#status=0"));
    // There is no kzid parameter at all here. An empty one is an error in the table above; a
    // missing one is not a result, and the screen just stays.
    EXPECT_TRUE(onWindow());
    EXPECT_FALSE(ask("kzpassportscheme://back"));
    EXPECT_FALSE(onWindow());
    EXPECT_TRUE(successes.empty());
    EXPECT_TRUE(errors.empty());
    // The last address asked about is kept, even when the answer was no.
    ASSERT_TRUE(screen->aRequest);
    EXPECT_EQ(screen->aRequest->URL, "kzpassportscheme://back");
}

// A page that cannot be had: the navigation bar with the library's back button comes back and the
// page area says what happened (the network only when the page could not be reached), until a load
// of the page works.
TEST_F(KZAWebLoginTest, APageThatCannotLoadSaysSoAndBringsBackTheBackButton) {
    // Each row fails one load and then lets the next succeed, so the same screen goes back and
    // forth between the two states.
    struct Case {
        const char* what;
        TestServer::Reply reply;
        std::string says;
    };
    // The texts tell the cases apart. A 503 came from a server that was reached, so it is a
    // refusal; a closed or reset connection is a page that could not be reached; the last page
    // arrived but cannot be shown.
    const Case cases[] = {
        {"server error", TestServer::Reply::text("<html><body>down</body></html>", 503), yv::kWebPageRefusedText},
        {"connection closed", TestServer::Reply::closing(), KZAKazelLoginViewController::kPageFailedText},
        {"connection reset", TestServer::Reply::resetting(), KZAKazelLoginViewController::kPageFailedText},
        {"a page that cannot be shown",
         TestServer::Reply::text(testenv::parseErrorFloodPage()).header("Content-Type", "text/html; charset=utf-8"),
         "页面内容过于复杂，无法显示。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The failure of the row before brought the bar back, so it is hidden again to see this
        // row do it.
        nav->setNavigationBarHidden(true);
        server.on("/kz/wap/index", c.reply);
        screen->webView->loadRequest(NSURLRequest(screen->requestString));
        testenv::settle();
        EXPECT_FALSE(nav->isNavigationBarHidden());
        EXPECT_FALSE(screen->loadingIndicator);
        EXPECT_TRUE(onWindow());
        auto label = screen->failureLabel;
        // Fatal, since the checks below follow the pointer. They also keep it to see the same
        // label hidden later.
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), c.says);
        EXPECT_FALSE(label->isHidden());
        EXPECT_EQ(label->superview().get(), screen->view().get());
        EXPECT_EQ(screen->view()->subviews().back(), label) << "over the page";
        // Seen whole, below the bar that came back.
        const CGRect seen = label->convertRectToView(label->bounds(), nullptr);
        const CGRect bar = nav->navigationBar()->convertRectToView(nav->navigationBar()->bounds(), nullptr);
        // The top of the text must not lie above the bottom edge of the bar, or the bar would
        // cover it.
        EXPECT_GE(seen.origin.y, bar.origin.y + bar.size.height);
        EXPECT_TRUE(CGRectContainsRect(window->bounds(), seen));

        // The page loads again: the text goes.
        server.on("/kz/wap/index", TestServer::Reply::text("<html><body><p>login</p></body></html>")
                                       .header("Content-Type", "text/html; charset=utf-8"));
        screen->webView->loadRequest(NSURLRequest(screen->requestString));
        testenv::settle();
        // The label is hidden, not replaced: the pointer taken while it was showing is the one
        // tested.
        EXPECT_TRUE(label->isHidden());
    }
    // Escape takes the library's back button of the page that could not load.
    server.on("/kz/wap/index", TestServer::Reply::text("<html><body>down</body></html>", 503));
    screen->webView->loadRequest(NSURLRequest(screen->requestString));
    testenv::settle();
    ASSERT_FALSE(nav->isNavigationBarHidden());
    // Names what going back would press, before it is pressed, so a wrong target is told apart
    // from a button that does nothing.
    EXPECT_EQ(yv::WindowInput::goBackTarget(), "the picture button without a picture");
    EXPECT_TRUE(yv::WindowInput::goBack());
    testenv::settle();
    EXPECT_FALSE(onWindow());
    EXPECT_TRUE(successes.empty());
}

// ---- the whole sign-in against the demo service ----------------------------------------------

class KazelSignInTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A demo service takes the place of the canned replies, so pages, links and signatures are
        // really answered. Its data lives in the test's sandbox.
        service = std::make_unique<DemoService>(testenv::sandbox() + "/service");
        // Started first, because the addresses below come from the running service. A fatal
        // failure in SetUp() also keeps the test body from running.
        ASSERT_GT(service->start(), 0);
        auto& config = yv::AppConfig::shared();
        const std::string base = service->serverURL() + "/kzaccount";
        config.accountServer = config.accountSecureServer = base + "/";
        config.accountMobileAddress = base;
        config.accountReturnURL = base + "/done";
        config.accountHelpThreadAddress = base + "/bbs/forum.php?mod=viewthread";
        window = testenv::keyWindow();
        // The notification centre wants an object to register the block for; it has no other use
        // here.
        observer = std::make_shared<NSObject>();
        NSNotificationCenter::defaultCenter().addObserver(observer, kKazelLoginServiceDidSuccessNotification,
                                                          [this](const NSNotification&) { ++notifications; });
    }
    // GoogleTest calls this after a failed SetUp() too. The service is made on the first line
    // there, so the pointer is set even if the start failed.
    void TearDown() override { service->stop(); }

    // Asked anew each time and never kept by the fixture, since each sign-in may show another
    // screen. Null when the facade has no navigation controller.
    std::shared_ptr<KZAKazelLoginViewController> screen() {
        auto nav = KazelPassport::sharedInstance()->navigationController;
        return nav ? std::dynamic_pointer_cast<KZAKazelLoginViewController>(nav->viewControllers().front()) : nullptr;
    }
    // Taps the page's link whose address contains `part`.
    bool tapLink(const std::string& part) {
        // A login screen must be showing, as its pointer is used without a test.
        auto s = screen();
        // The link frames depend on the layout, so it is brought up to date before they are read.
        window->layoutIfNeeded();
        for (const auto& [url, frame] : s->webView->linkFrames())
            if (url.find(part) != std::string::npos) {
                // The frame is in the web view's coordinates, and a touch needs window
                // coordinates. The middle of the link is tapped, so small shifts in the layout do
                // no harm.
                CGRect inWindow = s->webView->convertRectToView(frame, nullptr);
                yv::UITouchSimulation::tap({CGRectGetMidX(inWindow), CGRectGetMidY(inWindow)});
                // Settled before returning, so a caller can look at the outcome straight away.
                // False means that no link matched and nothing was tapped.
                testenv::settle();
                return true;
            }
        return false;
    }

    std::unique_ptr<DemoService> service;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<NSObject> observer;
    int notifications = 0;
};

// The whole way through the application's login manager: show the page, tap the account's link,
// read back the stored account, then log out.
TEST_F(KazelSignInTest, DemoAccountSignsInAndOut) {
    YVKZLoginManager::kzLogin();
    testenv::settle();
    auto s = screen();
    ASSERT_TRUE(s);
    const std::string text = s->webView->pageText();
    EXPECT_NE(text.find("卡泽账户登录"), std::string::npos) << text;
    EXPECT_NE(text.find("已冻结的演示账户"), std::string::npos);
    // Opening the login has already stored the application's client id, which the logout needs
    // later on.
    EXPECT_EQ(KZAPKeyChain::load("kzpp_client_id"), nlohmann::json(1001));

    ASSERT_TRUE(tapLink("userid=kzu10001"));
    // Counted once. The notification is what the rest of the application hears of a sign-in.
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(YVKZLoginManager::getKazelID(), "kz_demo_10001");
    EXPECT_EQ(YVKZLoginManager::getKzid(), "kz_demo_10001");
    auto info = YVKZLoginManager::getUserInfo();
    EXPECT_EQ(info->userId, "kzu10001");
    EXPECT_TRUE(info->uniqName && !info->uniqName->empty());
    EXPECT_TRUE(info->largeAvatar && info->largeAvatar->find("/p/") != std::string::npos);
    EXPECT_EQ(s->view()->window(), nullptr);
    EXPECT_EQ(YVKZLoginManager::getLoginType(), "未登录");
    EXPECT_EQ(YVKZLoginManager::getVersion(), "2.2.0");

    // The signed logout is accepted by the service, which checks the signature.
    YVKZLoginManager::logout();
    // The logout waits for the service's answer. The account is gone only after that, so the loop
    // runs before the checks.
    testenv::settle();
    EXPECT_FALSE(YVKZLoginManager::getKazelID());
    EXPECT_FALSE(YVKZLoginManager::getKzid());
    EXPECT_FALSE(YVKZLoginManager::getUserInfo()->userId);

    // Nothing secret reached the library's log.
    const std::string secret = yv::AppConfig::shared().accountClientSecret;
    // All lines of the test are searched, sign-in and logout alike, and each is printed if it
    // fails.
    for (const std::string& line : kztest::logLines()) {
        EXPECT_EQ(line.find("kz_demo_10001"), std::string::npos) << line;
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
        // A masked address would still show the name, as kzid=***. So this asks for more than
        // hiding: no such parameter was logged at all.
        EXPECT_EQ(line.find("kzid="), std::string::npos) << line;
    }
}

TEST_F(KazelSignInTest, AWrongSecretIsRefusedAndKeepsTheAccount) {
    YVKZLoginManager::kzLogin();
    testenv::settle();
    ASSERT_TRUE(tapLink("userid=kzu10002"));
    ASSERT_EQ(YVKZLoginManager::getKazelID(), "kz_demo_10002");
    // Replaces the secret after the sign-in, so only the signature is wrong. The service compares
    // it with its own and refuses.
    KazelPassport::sharedInstance()->client_secret = "ffffffffffffffffffffffffffffffff";
    YVKZLoginManager::logout();
    testenv::settle();
    // A refused logout must not sign the user out on the device, or the service and the device
    // would disagree.
    EXPECT_EQ(YVKZLoginManager::getKazelID(), "kz_demo_10002");
    EXPECT_EQ(YVKZLoginManager::getKzid(), "kz_demo_10002");
}

// The service sends a failure to the return address: the page stays for another try.
TEST_F(KazelSignInTest, FrozenAccountShowsItsErrorAndKeepsTheScreen) {
    YVKZLoginManager::kzLogin();
    testenv::settle();
    // The link itself works, so tapLink() is true; it is the account behind it that is refused.
    ASSERT_TRUE(tapLink("userid=frozen"));
    EXPECT_EQ(notifications, 0);
    EXPECT_FALSE(YVKZLoginManager::getKazelID());
    auto center = TMMessageCenter::defaultCenter();
    EXPECT_TRUE(center->isShowing());
    // The message is the error's description alone, as a user reads it.
    EXPECT_EQ(center->msgView()->msgText(), "该账户已被冻结");
    // Still on the window: an error at the return address does not close the screen as one on the
    // callback scheme does.
    EXPECT_NE(screen()->view()->window(), nullptr);
    // The refused address is no failure of the page: the page's own links stay the way out.
    EXPECT_TRUE(KazelPassport::sharedInstance()->navigationController->isNavigationBarHidden());
}

TEST_F(KazelSignInTest, TwoSignInsReplaceTheKeptAccount) {
    YVKZLoginManager::kzLogin();
    testenv::settle();
    ASSERT_TRUE(tapLink("userid=kzu10001"));
    // No logout in between: the login page opens although an account is stored.
    YVKZLoginManager::kzLogin();
    testenv::settle();
    ASSERT_TRUE(tapLink("userid=kzu10002"));
    // One for each sign-in, so a second account is announced like the first.
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(YVKZLoginManager::getKazelID(), "kz_demo_10002");
}

}  // namespace

// The same calls as in the HTTP tests, here answered by the demo service and not by fixed texts.
// This checks that the two sides agree on names and codes.
TEST_F(KazelSignInTest, NativeLoginAndTheOtherCallsAgainstTheStandIn) {
    auto account = KZAccountInterface::sharedInstance();
    account->client_id = 1001;
    std::vector<std::string> ids;
    std::vector<int64_t> codes;
    // Both logins are sent before either is answered. Successes and failures go to separate lists,
    // so the order of the answers does not matter. An absent error would show up as -1.
    for (const char* password : {"wrong", "kazel2016"})
        account->loginWithAccountPasswordTokenCaptchaSuccessFail(
            "kazel10001", password, std::nullopt, std::nullopt,
            [&](const std::string& kzid, const std::shared_ptr<KZAUserInfo>&) { ids.push_back(kzid); },
            [&](const std::optional<NSError>& e) { codes.push_back(e ? e->code : -1); });
    testenv::settle();
    EXPECT_EQ(ids, std::vector<std::string>{"kz_demo_10001"});
    EXPECT_EQ(codes, std::vector<int64_t>{10012});
    // The native login sets the type to the library's own account.
    EXPECT_EQ(KazelPassport::sharedInstance()->getCurrentLoginType(), "卡泽账户");

    std::vector<std::string> statuses;
    // Takes the status as text. nlohmann's value() gives the "?" only when the name is missing and
    // throws when the status is a number, so the service has to send a string.
    auto keep = [&](const nlohmann::json& answer) { statuses.push_back(answer.value("status", "?")); };
    account->checkUserNameSuccessFail("kazel10002", keep, nullptr);
    account->checkUserNameSuccessFail("newcomer", keep, nullptr);
    account->getAuthKeySuccessFail("13800000000", keep, nullptr);
    testenv::settle();
    // Three calls run at once and may be answered in any order, so the statuses are sorted before
    // comparing. The list then no longer tells which call got 10013.
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<std::string>{"0", "0", "10013"}));
    std::string made;
    account->registerAccountPasswordProviderAuthKeySuccessFail(
        "newcomer", "pw", 0, "123456",
        [&](const std::string& kzid, const std::shared_ptr<KZAUserInfo>&) { made = kzid; }, nullptr);
    testenv::settle();
    // The text is filled only by the success callback, so anything in it means that the
    // registration went through.
    EXPECT_FALSE(made.empty());
}

// ---- the library's base screens --------------------------------------------------------------

namespace {
// Adds nothing, so whatever the tests see comes from the base class alone.
class PlainScreen : public KZABaseViewController {};
}  // namespace

// Moves the run loop's clock by hand and does not wait. The prompt lasts 1.6 seconds: at 1.5 it
// still shows, at 2.0 the completion has run, and at 2.5 the overlay has left the window.
TEST(KZAScreenTest, PromptStaysForItsDurationThenGoes) {
    auto window = testenv::keyWindow();
    auto screen = std::make_shared<PlainScreen>();
    bool done = false;
    screen->showPrompt("已复制", 1.6, [&] { done = true; });
    // Counts by type, because the window may have other subviews.
    auto overlayCount = [&] {
        size_t n = 0;
        for (const auto& v : window->subviews())
            if (std::dynamic_pointer_cast<KZAProgressOverlay>(v)) ++n;
        return n;
    };
    ASSERT_EQ(overlayCount(), 1u);
    auto overlay = std::dynamic_pointer_cast<KZAProgressOverlay>(window->subviews().back());
    EXPECT_EQ(overlay->labelText(), "已复制");
    // The prompt lies over the screen but takes no touches, so the screen can be used meanwhile.
    EXPECT_FALSE(overlay->isUserInteractionEnabled());
    yv::RunLoop::main().fastForwardBy(1.5);
    EXPECT_EQ(overlayCount(), 1u);
    EXPECT_FALSE(done);
    // Only the completion is checked at this point. The overlay is given another half second to
    // go.
    yv::RunLoop::main().fastForwardBy(0.5);
    EXPECT_TRUE(done);
    yv::RunLoop::main().fastForwardBy(0.5);
    EXPECT_EQ(overlayCount(), 0u);
}

// The screen is the only one on its stack, so there is none to go back to. Going back then takes
// the whole navigation view off its parent.
TEST(KZAScreenTest, BackButtonPostsCancelAndClosesTheLoneScreen) {
    auto window = testenv::keyWindow();
    auto screen = std::make_shared<PlainScreen>();
    auto nav = std::make_shared<UINavigationController>(screen);
    window->addSubview(nav->view());
    window->layoutIfNeeded();
    EXPECT_EQ(screen->preferredStatusBarStyle(), UIStatusBarStyle::LightContent);
    auto item = screen->navigationItem()->leftBarButtonItem();
    // The item is a custom view, so the button's size and picture are checked on that view.
    ASSERT_TRUE(item && item->customView());
    EXPECT_EQ(item->customView()->bounds().size.width, 44);
    ASSERT_EQ(item->customView()->subviews().size(), 1u);
    auto arrow = std::dynamic_pointer_cast<UIImageView>(item->customView()->subviews()[0]);
    ASSERT_TRUE(arrow && arrow->image());  // the library's picture
    EXPECT_EQ(arrow->frame().origin.x, 3.5);
    EXPECT_FALSE(nav->navigationBar()->isTranslucent());
    int cancels = 0;
    auto observer = std::make_shared<NSObject>();
    NSNotificationCenter::defaultCenter().addObserver(observer, KZUSER_CANCEL,
                                                      [&](const NSNotification&) { ++cancels; });
    // Calls the action directly; the test is about what it does, not about the touch.
    screen->baseBackAction();
    // Closing counts as a cancelled sign-in, and observers must hear of it once.
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(nav->view()->superview(), nullptr);
    // An unknown name gives null and no placeholder, so callers have to test the picture.
    EXPECT_FALSE(KZAImageHelper::imageNamed("no_such_picture"));
    auto stretch = KZAImageHelper::stretchableImageNamed("button_back");
    ASSERT_TRUE(stretch);
}
