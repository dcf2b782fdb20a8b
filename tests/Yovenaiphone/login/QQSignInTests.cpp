// QQ account sign-in through the scripted QQ login client: password login with picture rounds,
// the failure codes and their messages, the quick login through the QQ application and its
// answers, and the smaller operations (another picture, abandoning, password recovery).
#include <gtest/gtest.h>

#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/clients/ClientURL.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/clients/QQLoginClient.h"
#include "platform/foundation/Config.h"
#include "platform/uikit/UIApplication.h"
#include "tests/Yovenaiphone/login/LoginTestSupport.h"

using namespace logintest;
using yv::QQLoginClient;
using yv::QQServerAnswer;

namespace {
// A signed-in session, a key window for toasts and alerts, and a recording delegate.
struct QQLogin {
    Screen screen;
    // Recording starts as the fixture is built, before a test can start a login, so the lists
    // compared later hold the notifications from the very beginning.
    std::shared_ptr<Recorder> recorder = Recorder::start();
    std::shared_ptr<RecordingLoginDelegate> delegate = std::make_shared<RecordingLoginDelegate>();
    QQLogin() {
        manager()->setDelegate(delegate);
        // Known values, so that expectSessionUntouched can tell whether a QQ login wrote its own
        // number or credential over the session.
        manager()->uin = "10001";
        manager()->ticket = "session-ticket";
    }
    // Answers are added at the end of the client's queue and used up in order. One that a test
    // leaves unused would be met by its next request.
    void answers(std::initializer_list<QQServerAnswer> list) {
        for (const auto& a : list) QQLoginClient::script().answers.push_back(a);
    }
    // The name is looked for anywhere in the list, so other login notifications may stand before
    // or after it.
    bool succeeded() const {
        const auto names = recorder->loginNames();
        return std::find(names.begin(), names.end(), "kQQLoginServiceDidSuccessNotification") != names.end();
    }
    // The session fields never take the QQ credential.
    void expectSessionUntouched() const {
        EXPECT_EQ(manager()->uin, "10001");
        EXPECT_EQ(manager()->ticket, "session-ticket");
    }
};

// The application delegate's part for the QQ application's answers.
class QQAnswersAppDelegate : public NSObject, public UIApplicationDelegate {
public:
    std::vector<std::string> urls;
    bool applicationOpenURLSourceApplicationAnnotation(UIApplication*, const std::string& url,
                                                       const std::string& source, const nlohmann::json&) override {
        // Every opened address is recorded, but only one that comes from the QQ bundle id is
        // handed to the manager. A test can therefore count the answers apart from what the
        // manager made of them.
        urls.push_back(url);
        if (source == yv::AppConfig::shared().qqBundleId) manager()->resolveQuickLoginResult(url);
        return true;
    }
};
}  // namespace

TEST(QQSignIn, PictureNeededThenWrongThenRightGivesTheSKEY) {
    QQLogin t;
    // The login takes the first answer and each picture code the next one, so the three rounds
    // below match this list in order.
    t.answers({QQServerAnswer::pictureNeeded(), QQServerAnswer::wrongPicture(), QQServerAnswer::success()});
    manager()->doQQLoginWithAccountPwd("100001", "yovena2016");
    // The cover is up as soon as the call returns. It goes whenever the user has to type a code,
    // and comes back with each code that is sent.
    EXPECT_EQ(coverText(), "请稍候…");
    advance(1);
    EXPECT_EQ(t.delegate->log, std::vector<std::string>{"picture:need=0"});
    EXPECT_FALSE(t.delegate->lastPicture.empty());
    EXPECT_FALSE(coverText());
    EXPECT_TRUE(manager()->needShowPic);

    manager()->checkPicCode("WRNG");
    EXPECT_EQ(coverText(), "请稍候…");
    advance(1);
    EXPECT_EQ(t.delegate->log, (std::vector<std::string>{"picture:need=0", "picture:need=1"}));
    EXPECT_FALSE(coverText());

    manager()->checkPicCode(QQLoginClient::currentPictureCode());
    advance(1);
    EXPECT_TRUE(t.succeeded());
    EXPECT_FALSE(coverText());
    EXPECT_FALSE(manager()->needShowPic);
    EXPECT_EQ(manager()->loginType, YVLoginManager::kLoginTypeQQ);
    // The success fills in the QQ number and the SKEY in fields of their own, next to the
    // session's uin and ticket, which keep their values.
    EXPECT_EQ(manager()->qqNumber, "100001");
    const auto skey = manager()->qqSKEY();
    ASSERT_TRUE(skey);
    EXPECT_EQ(skey->size(), 10u);
    t.expectSessionUntouched();
    // The whole list is compared: the two picture rounds before the success report nothing, and
    // the success reports once.
    EXPECT_EQ(Recorder::actions(), std::vector<std::string>{"loginsuccess|UserAccount:100001"});

    // The first picture of the next attempt is a first picture again.
    t.delegate->log.clear();
    t.answers({QQServerAnswer::pictureNeeded()});
    manager()->doQQLoginWithAccountPwd("100001", "yovena2016");
    // This is read before the client can answer: the old SKEY goes when the attempt starts, so an
    // attempt that fails later cannot leave it behind.
    EXPECT_FALSE(manager()->qqSKEY()) << "a new attempt forgets the old credential";
    advance(1);
    EXPECT_EQ(t.delegate->log, std::vector<std::string>{"picture:need=0"});
}

TEST(QQSignIn, FailuresShowTheirMessageAndLeaveNoCoverNoCredential) {
    // What is posted depends on the answer and on keyValid together. A time-out or a missing
    // network posts "login" when keyValid is set and nothing otherwise, while a wrong password
    // posts nothing even with keyValid set. A message that comes with the answer is shown in place
    // of the code's own text: 15 shows the message it brought, 5 without one shows the standard
    // text, and the unknown 42 falls back to "登录失败". A success that lacks the SKEY or the number
    // counts as a failure.
    struct Case {
        const char* name;
        QQServerAnswer answer;
        bool restoring;  // keyValid: a start-up restore already posted "login"
        std::string toast;
        std::vector<std::string> posted;
    } cases[] = {
        {"time-out", QQServerAnswer::networkTimeout(), false, "网络不给力", {}},
        {"time-out while restoring", QQServerAnswer::networkTimeout(), true, "网络不给力", {"login"}},
        {"no network while restoring", QQServerAnswer::noNetwork(), true, "网络不给力", {"login"}},
        {"wrong password with its message",
         QQServerAnswer::wrongPassword(),
         true,
         "您输入的帐号或密码不正确，请重新输入。",
         {}},
        {"wrong password without message", QQServerAnswer::failure(5), false, "密码错误，请重新输入", {}},
        {"general error", QQServerAnswer::failure(6), false, "出问题了", {}},
        {"password needed",
         QQServerAnswer::failure(15, "登录已过期，请重新输入密码"),
         false,
         "登录已过期，请重新输入密码",
         {}},
        {"unknown code", QQServerAnswer::failure(42), false, "登录失败", {}},
        {"success without SKEY", QQServerAnswer::successWithoutSKEY(), false, "登录失败", {}},
        {"success without the QQ number", QQServerAnswer::successWithoutBasicInfo(), false, "登录失败", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QQLogin t;
        // The flag is set before the login starts, because the handling of the answer depends on
        // it.
        manager()->keyValid = c.restoring;
        t.answers({c.answer});
        manager()->doQQLoginWithAccountPwd("100001", "yovena2016");
        advance(1);
        EXPECT_EQ(toast(), c.toast);
        EXPECT_EQ(t.recorder->loginNames(), c.posted);
        EXPECT_FALSE(coverText());
        EXPECT_FALSE(manager()->needShowPic);
        EXPECT_FALSE(manager()->qqNumber);
        EXPECT_FALSE(manager()->qqSKEY());
        t.expectSessionUntouched();
        advance(10);  // the toast goes
    }
}

TEST(QQSignIn, ALoginThatCannotStartLeavesNoCover) {
    QQLogin t;
    // A start code holds for one start only: the second login in this test starts normally
    // although nothing resets the script.
    QQLoginClient::script().nextStartCode = 19;
    manager()->doQQLoginWithAccountPwd("100001", "yovena2016");
    EXPECT_FALSE(coverText());
    EXPECT_EQ(toast(), "网络无连接，请检查网络");

    // A picture code the client refuses at once goes back to the login screen.
    t.answers({QQServerAnswer::pictureNeeded()});
    manager()->doQQLoginWithAccountPwd("100001", "yovena2016");
    advance(1);
    // The code is set after the login has its picture; set earlier, it would be used up by the
    // login's own start.
    QQLoginClient::script().nextStartCode = 6;
    manager()->checkPicCode("ABCD");
    EXPECT_FALSE(coverText());
    EXPECT_EQ(toast(), "出问题了");
    // "backTohome" stands here once, after the picture. The login refused at the top of the test
    // did not call the delegate, since no picture screen was open then.
    EXPECT_EQ(t.delegate->log, (std::vector<std::string>{"picture:need=0", "backTohome"}));
}

TEST(QQSignIn, AnotherPictureAbandoningAndPasswordRecovery) {
    QQLogin t;
    t.answers({QQServerAnswer::pictureNeeded()});
    manager()->doQQLoginWithAccountPwd("100001", "yovena2016");
    advance(1);
    // No answer is queued for this: another picture comes from the client directly and is reported
    // as a later picture, need=1.
    manager()->refreshCodeImg();
    advance(1);
    EXPECT_EQ(t.delegate->log, (std::vector<std::string>{"picture:need=0", "picture:need=1"}));

    // Abandoned: an answer still on its way is dropped, and the next picture is a first one.
    manager()->checkPicCode(QQLoginClient::currentPictureCode());
    manager()->resetLoginProcess();
    advance(1);
    EXPECT_FALSE(t.succeeded());
    EXPECT_FALSE(manager()->needShowPic);

    manager()->forgetPwd();
    // The manager opens nothing itself here. It hands the address to the delegate, whose log puts
    // "pwd:" in front of it.
    EXPECT_EQ(t.delegate->log.back(),
              "pwd:https://ptlogin.qq.example/cn2/findpsw/mobile_web_find_input_account?lang=zh_cn&login_type=normal");
}

TEST(QQSignIn, QuickLoginThroughTheQQApplication) {
    struct Case {
        const char* name;
        QQLoginClient::ConsentAnswer consent;
        std::optional<int32_t> exchangeStart;  // the exchange after the answer cannot start
        bool succeeded;
        std::string alert;
    } cases[] = {
        {"approved", QQLoginClient::ConsentAnswer::Approve, std::nullopt, true, ""},
        {"cancelled", QQLoginClient::ConsentAnswer::Cancel, std::nullopt, false, ""},
        {"failed", QQLoginClient::ConsentAnswer::Fail, std::nullopt, false, "注意了|快速登录失败了：0x6"},
        {"exchange cannot start", QQLoginClient::ConsentAnswer::Approve, 2, false, "换票失败|换票失败: 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The application, the client, the outside applications and the manager keep their state
        // between cases, so all four are reset. This has to come before QQLogin, whose constructor
        // sets the manager's delegate, uin and ticket.
        UIApplication::resetForTesting();
        QQLoginClient::resetForTesting();
        yv::OutsideApplication::resetForTesting();
        manager()->resetForTesting();
        QQLogin t;
        auto app = std::make_shared<QQAnswersAppDelegate>();
        // The delegate is in place before the launch, so that the address the QQ application opens
        // finds somebody to take it.
        UIApplication::sharedApplication()->setDelegate(app);
        UIApplication::sharedApplication()->simulateLaunch();
        QQLoginClient::script().consent = c.consent;
        ASSERT_TRUE(manager()->doFastLoginBottonPress());
        // The code is set only once the quick login is under way, which leaves it for the
        // signature exchange that follows an approval.
        if (c.exchangeStart) QQLoginClient::script().nextStartCode = c.exchangeStart;
        advance(0.6);  // the QQ application answers
        ASSERT_EQ(app->urls.size(), 1u);
        // The cover belongs to the exchange. A cancelled or failed consent never starts one, and a
        // start that is refused ends with an alert.
        if (c.consent == QQLoginClient::ConsentAnswer::Approve && !c.exchangeStart) {
            EXPECT_EQ(coverText(), "登录中...");
        }
        advance(1);  // the signature exchange answers
        EXPECT_EQ(t.succeeded(), c.succeeded);
        EXPECT_EQ(alertText(), c.alert);
        EXPECT_FALSE(coverText());
        if (c.succeeded) {
            // Nobody typed an account in a quick login; the number comes with the exchange's
            // answer and is the configured demo account.
            EXPECT_EQ(manager()->qqNumber, yv::AppConfig::shared().qqDemoAccount);
            EXPECT_TRUE(manager()->qqSKEY());
            t.expectSessionUntouched();
        }
        // A cancel by the user shows no alert, so there is nothing to dismiss. In the failing
        // cases the alert must go before the next case reads alertText().
        if (!c.alert.empty()) dismissAlert();
    }
}

TEST(QQSignIn, QuickLoginAnswersOfUnknownActionsAndWithoutTheQQApplication) {
    QQLogin t;
    // A cancel shows no alert of its own, so the alert read below can only come from the answer
    // made up by the test.
    QQLoginClient::script().consent = QQLoginClient::ConsentAnswer::Cancel;
    ASSERT_TRUE(manager()->doFastLoginBottonPress());
    // An answer with an action this application does not know.
    manager()->resolveQuickLoginResult(
        yv::ClientURL::make(YVLoginManager::quickLoginScheme(), QQLoginClient::kQuickLoginHost,
                            QQLoginClient::kQuickLoginPath, {{"action", "3"}, {"result", "0"}}));
    EXPECT_EQ(alertText(), "未知动作|Action: 3");
    dismissAlert();

    yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::QQ, false);
    EXPECT_FALSE(manager()->doFastLoginBottonPress());
    EXPECT_EQ(alertText(), "") << "no quick login possible: the caller opens the QQ account screen";
}
