// Signing in each way a person can, quitting and starting again: still signed in, the user
// centre shows the user. And the other side: a session the service has ended signs out.
#include "platform/clients/QQLoginClient.h"
#include "platform/foundation/Config.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/JourneyTest.h"

namespace {
using journey::firstStart;
using journey::Journey;
using journey::userCentreShows;

// Quits, starts again: no login screen, the same user.
void stillSignedInAfterARestart(Journey& j, const std::string& name) {
    j.restart();
    journey::declineOffers(j);
    j.step("second-start", "YVSHomepageViewController");
    userCentreShows(j, "still-signed-in", name);
}

// "QQ登录" with the QQ application on the device: its consent screen signs the demo QQ number in.
void qqQuick(Journey& j) {
    firstStart(j);
    j.click("QQ登录");
    j.step("qq-consent");
    j.click("授权并登录");
    j.step("signed-in", "YVSHomepageViewController");
    userCentreShows(j, "user-centre", "小悠同学");
    stillSignedInAfterARestart(j, "小悠同学");
}

// Without the QQ application: the QQ number and password, and the picture's characters the first
// time on this device.
void qqPassword(Journey& j) {
    yv::AppConfig::shared().qqInstalled = false;
    firstStart(j);
    j.click("QQ登录");
    j.step("qq-account", "YVQQLoginInputViewController");
    j.click("请填写您的QQ帐号");
    j.type("100002");
    j.click("请填写密码");
    j.type(yv::AppConfig::shared().qqDemoPassword);
    j.click("QQ登录");
    j.step("picture-code", "YVPicCodeViewController");
    j.click("请输入图中的字符");
    j.type(yv::QQLoginClient::currentPictureCode());
    j.click("确定");
    j.step("signed-in", "YVSHomepageViewController");
    userCentreShows(j, "user-centre", "老王爱钓鱼");
    stillSignedInAfterARestart(j, "老王爱钓鱼");
}

// WeChat on the device: its consent screen signs in the WeChat account of the demo user 10002; a
// first WeChat login of a user who does not follow the public account shows its introduction.
void weChat(Journey& j) {
    yv::AppConfig::shared().wechatInstalled = true;
    firstStart(j);
    j.click("微信登录");
    j.step("wechat-consent");
    j.click("确认登录");
    j.step("public-account", "YVWXBindViewController");
    j.key(SDLK_ESCAPE);
    j.step("signed-in", "YVSHomepageViewController");
    userCentreShows(j, "user-centre", "老王爱钓鱼");
    stillSignedInAfterARestart(j, "老王爱钓鱼");
}

// The maker's account: its web login page, a demo account's link.
void makersAccount(Journey& j) {
    firstStart(j);
    j.click("使用卡泽账号登录");
    j.step("account-page", "KZAKazelLoginViewController");
    j.clickLink("userid=kzu10001");
    j.step("signed-in", "YVSHomepageViewController");
    userCentreShows(j, "user-centre", "小悠同学");
    stillSignedInAfterARestart(j, "小悠同学");
}

// A session the service no longer takes (it expired while the application was closed for four
// days): the user centre's first request is refused, and the application signs out; the user
// centre offers to sign in when it is opened again (not while it stays on screen).
void serviceRefusesAnExpiredSession(Journey& j) {
    firstStart(j);
    j.click("使用卡泽账号登录");
    j.clickLink("userid=kzu10001");
    j.step("signed-in", "YVSHomepageViewController");
    j.quit();
    j.passTime(4 * 86400.0);
    j.start();
    journey::declineOffers(j);
    j.step("second-start", "YVSHomepageViewController");
    j.clickTab(3);
    j.step("refused", "YVMyInfoViewController", Journey::Shows::FailureMessage);
    j.settle(3);
    j.clickTab(0);
    j.clickTab(3);
    j.step("signed-out", "YVMyInfoViewController");
    if (!j.sees("立即登录")) j.fail("signed-out: the user centre does not offer to sign in");
}

// A QQ sign-in the QQ client no longer holds (its signatures expired while the application was
// closed for a month): the next start signs out and asks again.
void qqRefusesAfterAMonth(Journey& j) {
    firstStart(j);
    journey::signInWithQQ(j);
    j.step("signed-in", "YVSHomepageViewController");
    j.quit();
    j.passTime(31 * 86400.0);
    j.start();
    journey::declineOffers(j);
    j.step("second-start", "YVQQLoginViewController");
    journey::skipLogin(j);
    j.clickTab(3);
    j.step("signed-out", "YVMyInfoViewController");
    if (!j.sees("立即登录")) j.fail("signed-out: the user centre does not offer to sign in");
}
}  // namespace

namespace journey {
JOURNEYS(SignIn, {"qq_quick", qqQuick}, {"qq_password", qqPassword}, {"wechat", weChat},
         {"makers_account", makersAccount}, {"service_refuses_an_expired_session", serviceRefusesAnExpiredSession},
         {"qq_refuses_after_a_month", qqRefusesAfterAMonth});
}
