// The common library's QQ login screen: the form's layout and its picture-code row, the checks of
// the two texts, a real sign-in through the QQ client with its loading box, picture rounds in the
// row, and how signatures and failures end.
#include <gtest/gtest.h>

#include "TMCommon/TMLogin/TMLoginView.h"
#include "TMCommon/TMLogin/TMQQLoginViewController.h"
#include "TMCommon/TMUI/TMLoadingView.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "platform/clients/PlatformClients.h"
#include "platform/clients/QQLoginClient.h"
#include "platform/foundation/Config.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

using testenv::settle;
using yv::QQLoginClient;
using yv::QQServerAnswer;

namespace {
// The overridable step, recorded.
class RecordingQQLogin : public TMQQLoginViewController {
public:
    std::vector<std::string> successes;  // "qid key"
    // The base class's step is not called, so a successful login ends in this list and nowhere
    // else.
    void onLoginSuccessWithQIDAndKey(const std::string& qid, const std::string& key) override {
        successes.push_back(qid + " " + key);
    }
};

// A fresh application, outside clients and toast centre for each test.
const bool qqLoginResets = [] {
    // The login client's script and the visible alert are shared by the whole process. Without
    // these resets, answers or alerts left by one test could reach the next.
    testenv::addPerTestReset([] {
        UIApplication::resetForTesting();
        yv::PlatformClients::resetForTesting();
        TMMessageCenter::resetForTesting();
    });
    return true;
}();

// The visible alert's "title|message", or empty.
std::string alertText() {
    // The bar is kept even when the title is empty, so "|text" means an alert without a title and
    // an empty result means no alert at all.
    auto alert = UIAlertView::visibleAlertView();
    return alert ? alert->title() + "|" + alert->message() : "";
}
// Taps the visible alert's first button.
void dismissAlert() {
    // Does nothing to tap when no alert is up, but time still passes.
    if (auto alert = UIAlertView::visibleAlertView()) alert->tapButtonAtIndex(0);
    settle(1);
}

// The login screen pushed on a navigation controller (without a bar) of a white key window.
struct Shown {
    std::shared_ptr<UIWindow> window = testenv::keyWindow(0, UIColor::whiteColor());
    std::shared_ptr<UINavigationController> nav =
        std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    std::shared_ptr<RecordingQQLogin> login = std::make_shared<RecordingQQLogin>();
    Shown() {
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        window->layoutIfNeeded();
        // The client reports to its delegate, so the screen is connected before any login starts.
        // The window was laid out earlier, which lets the pushed view take its full size of 320 by
        // 568.
        login->loginClient()->setDelegate(login);
        nav->pushViewController(login, false);
        settle(0.5);
    }
    std::shared_ptr<TMLoginView> view() const { return login->loginView(); }
    void type(const std::string& account, const std::string& password) {
        view()->accountField->setText(account);
        view()->passwordField->setText(password);
    }
    // A box that was never made or has been released counts as not loading, just like one that is
    // hidden.
    bool loading() const { return login->loggingView && login->loggingView->isVisible(); }
};
}  // namespace

TEST(TMQQLogin, FormLayoutAndThePictureRow) {
    Shown s;
    auto v = s.view();
    EXPECT_EQ(v->frame().size, CGSizeMake(320, 568)) << "its container sized it";
    EXPECT_EQ(v->inputBGImageView->frame(), CGRectMake(22.5, 132.5, 275, 260.5));
    EXPECT_EQ(v->accountField->frame(), CGRectMake(45, 162.5, 232, 20));
    EXPECT_EQ(v->passwordField->frame(), CGRectMake(45, 202.5, 232, 20));
    EXPECT_EQ(v->captchaField->frame(), CGRectMake(45, 222.5, 232, 20));
    EXPECT_EQ(v->captchaImageView->frame(), CGRectMake(45, 242.5, 70, 30));
    const double small = UIImage::imageNamed(TMLoginView::kSmallBackground)->size().height;
    const double tall = UIImage::imageNamed(TMLoginView::kBackground)->size().height;
    // The button hangs from the bottom of the background picture: the form's top at 132.5 plus the
    // picture's height, less a margin of 17 and the button's own 42. Reading the height from the
    // image keeps the test valid if the artwork changes.
    EXPECT_EQ(v->loginButton->frame(), CGRectMake(40, 132.5 + small - 17 - 42, 242, 42));
    EXPECT_TRUE(v->captchaField->isHidden());
    EXPECT_TRUE(v->captchaImageView->isHidden());

    // The canvas supplies real PNG bytes at the size of the picture button, 70 by 30, so an image
    // can be decoded from them.
    yv::CairoCanvas canvas(70, 30, 1);
    v->showCaptchaWithData(true, canvas.snapshot()->pngData());
    EXPECT_FALSE(v->captchaField->isHidden());
    EXPECT_TRUE(v->captchaImageView->imageForState(UIControlStateNormal));
    EXPECT_EQ(v->loginButton->frame().origin.y, 132.5 + tall - 59) << "moved down by the difference";
    // Hiding the row also removes the old picture and moves the button back up, so the next round
    // starts from the same state as a new form.
    v->showCaptchaWithData(false, {});
    EXPECT_TRUE(v->captchaField->isHidden());
    EXPECT_FALSE(v->captchaImageView->imageForState(UIControlStateNormal));
    EXPECT_EQ(v->loginButton->frame().origin.y, 132.5 + small - 59);

    // The picture button's own action changes nothing.
    v->captchaBtnClick();
    EXPECT_TRUE(v->captchaField->isHidden());
    EXPECT_TRUE(s.login->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::Portrait));
    EXPECT_FALSE(s.login->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeLeft));
}

TEST(TMQQLogin, ChecksTheTextsBeforeAnything) {
    Shown s;
    // Both fields are empty here, yet only the account is asked for: the checks run in order and
    // stop at the first that fails.
    s.login->doLogin();
    EXPECT_EQ(alertText(), "|请输入用户名");
    dismissAlert();
    s.type("100001", "");
    s.login->doLogin();
    EXPECT_EQ(alertText(), "|请输入密码");
    dismissAlert();
    // The loading box is made only after both texts pass, so a refused form has none to take down.
    EXPECT_FALSE(s.login->loggingView);
}

TEST(TMQQLogin, SignsInThroughTheClientWithPictureRounds) {
    Shown s;
    // The answers are used in order, one for each attempt: the first asks for a picture, the
    // second rejects the code, the third signs in.
    QQLoginClient::script().answers = {QQServerAnswer::pictureNeeded(), QQServerAnswer::wrongPicture(),
                                       QQServerAnswer::success()};
    s.type("100001", yv::AppConfig::shared().qqDemoPassword);
    s.login->doLogin();
    // The box is checked before any time passes, as the client's answer arrives only during the
    // settling that follows.
    EXPECT_TRUE(s.loading());
    EXPECT_EQ(s.login->loggingView->title(), "登录中");
    settle(1);
    EXPECT_FALSE(s.login->loggingView);
    EXPECT_FALSE(s.view()->captchaField->isHidden()) << "the picture shows in the row";

    s.view()->captchaField->setText("NOPE");
    // The method returns false although the login starts; the loading box on the next line is the
    // sign that it did.
    EXPECT_FALSE(s.login->textFieldShouldReturn(s.view()->passwordField.get()));  // Return submits
    EXPECT_TRUE(s.loading());
    settle(1);
    EXPECT_FALSE(s.view()->captchaField->isHidden());
    EXPECT_EQ(s.view()->captchaField->text(), "") << "another picture, an empty field";

    // The code is read only now, because the wrong one brought another picture and a code fetched
    // earlier would belong to the old one.
    s.view()->captchaField->setText(QQLoginClient::currentPictureCode());
    s.login->doLogin();
    settle(1);
    ASSERT_EQ(s.login->successes.size(), 1u);
    // Only the first 8 characters are compared: six digits, a space and the "@" that begins the
    // key. The rest of the key is left open.
    EXPECT_EQ(s.login->successes[0].substr(0, 8), "100001 @");
    EXPECT_TRUE(s.view()->captchaField->isHidden());
    EXPECT_EQ(alertText(), "");
}

TEST(TMQQLogin, SignaturesAndFailures) {
    Shown s;
    auto sig = [](const std::string& name, const std::string& data) {
        return yv::QQSignature{name, std::vector<uint8_t>(data.begin(), data.end())};
    };
    // Every entry named SKEY in any letter case is a key.
    s.login->qqLoginSucceeded("x", {sig("LSKEY", "l"), sig("skey", "@one"), sig("SKey", "@two")},
                              yv::QQBasicInfo{12345});
    // The whole name has to match, so LSKEY is passed over although it ends in SKEY. The two
    // matches are reported in list order, and the number comes from the basic info, not from the
    // "x" passed first.
    EXPECT_EQ(s.login->successes, (std::vector<std::string>{"12345 @one", "12345 @two"}));
    EXPECT_EQ(alertText(), "");

    // A login that succeeds but brings no SKEY is useless to the screen and ends in an alert.
    s.login->qqLoginSucceeded("x", {sig("VKEY", "v")}, yv::QQBasicInfo{12345});
    EXPECT_EQ(alertText(), "|登陆服务错误");
    dismissAlert();

    QQLoginClient::script().answers = {QQServerAnswer::wrongPassword()};
    s.type("100001", "wrong");
    s.login->doLogin();
    settle(1);
    EXPECT_FALSE(s.login->loggingView);
    EXPECT_EQ(alertText(), "|您输入的帐号或密码不正确，请重新输入。");
    // The alert has to go before the next step, or alertText() could still read this message.
    dismissAlert();

    // A start code other than 0 makes the login fail at once, so the result is checked without
    // settling. The texts typed above are still in the fields and pass the first checks.
    QQLoginClient::script().nextStartCode = 2;
    s.login->doLogin();
    EXPECT_FALSE(s.login->loggingView) << "a login that cannot start leaves no box";
    EXPECT_EQ(alertText(), "|登录失败");
}
