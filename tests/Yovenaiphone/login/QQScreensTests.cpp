// The QQ account screen and the picture verification screen on their own: their layout, the
// checks before a login or a submission, editing, the keyboard, and leaving the picture screen.
#include <gtest/gtest.h>

#include "Yovenaiphone/login/YVPicCodeViewController.h"
#include "Yovenaiphone/login/YVQQLoginInputViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVWebViewController.h"
#include "platform/clients/QQLoginClient.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/login/LoginTestSupport.h"
#include "tests/support/TestServer.h"

using namespace logintest;
using yv::QQLoginClient;

namespace {
// The width is what tells one test picture from another: the PNG is `width` by 20 at scale 1, so a
// picture made with 80 is recognised later by an image width of 80.
std::vector<uint8_t> picture(double width) {
    yv::CairoCanvas canvas(width, 20, 1);
    canvas.fillRect(CGRectMake(0, 0, width, 20), UIColor(0.2, 0.4, 0.6));
    return canvas.snapshot()->pngData();
}

struct Pushed {
    Screen screen;
    template <class T>
    std::shared_ptr<T> push(std::shared_ptr<T> c) {
        // The push is not animated, and the half second after it lets the screen settle before a
        // test reads frames or the view dump.
        screen.nav->pushViewController(c, false);
        advance(0.5);
        return c;
    }
};
}  // namespace

TEST(QQAccountScreen, LayoutOnBothScreensAndTheKeyboard) {
    for (double height : {568.0, 480.0}) {
        SCOPED_TRACE(height);
        // The height is set before Pushed builds its screen, so that everything created afterwards
        // is laid out for 568 or 480 points.
        yv::DeviceProfile::current().screenHeight = height;
        Pushed p;
        auto input = p.push(std::make_shared<YVQQLoginInputViewController>());
        // An empty string means that the view tree matches the stored dump. Each height has its
        // own dump; the cast to int gives the name "qq-account-screen-568", where to_string of the
        // double would give "568.000000".
        EXPECT_EQ(compareWithDump(input->view()->recursiveDescription(),
                                  "qq-account-screen-" + std::to_string(static_cast<int>(height))),
                  "");
        EXPECT_EQ(input->LogoImgView->frame(), CGRectMake(120, 95, 79, 65));
        EXPECT_EQ(input->fieldBgImgView->frame(), YVQQLoginInputViewController::kFieldsFrame);
        EXPECT_EQ(manager()->delegate().get(), input.get());

        // Focus moves the fields to their keyboard frame and a tap on the background moves them
        // back. Both moves need the half second before the frame is compared. The two frames are
        // the same constants for both heights.
        ASSERT_TRUE(input->pwdField->becomeFirstResponder());
        advance(0.5);
        EXPECT_EQ(input->fieldBgImgView->frame(), YVQQLoginInputViewController::kFieldsFrameWithKeyboard);
        input->backgroundTap();
        advance(0.5);
        EXPECT_FALSE(input->pwdField->isFirstResponder());
        EXPECT_EQ(input->fieldBgImgView->frame(), YVQQLoginInputViewController::kFieldsFrame);
    }
}

TEST(QQAccountScreen, ChecksTheFieldsAndEmptiesThePasswordWhenTheAccountChanges) {
    Pushed p;
    auto input = p.push(std::make_shared<YVQQLoginInputViewController>());
    input->loginBtnClick();
    EXPECT_EQ(toast(), "请输入QQ号") << "only the first missing text";
    // The wait lets this toast go, so that the next toast() reads the new message and not the old
    // one.
    advance(10);

    input->accountField->setText("   ");  // blanks count as typed
    input->loginBtnClick();
    EXPECT_EQ(toast(), "请输入密码");
    advance(10);

    // These texts go through the keyboard and not through setText, as a user's edit does. The
    // typed "1" lands behind the three blanks already there, which gives "   1".
    ASSERT_TRUE(input->pwdField->becomeFirstResponder());
    ASSERT_TRUE(yv::UIKeyboard::typeText("secret"));
    ASSERT_TRUE(input->accountField->becomeFirstResponder());
    ASSERT_TRUE(yv::UIKeyboard::typeText("1"));
    EXPECT_EQ(input->accountField->text(), "   1");
    EXPECT_EQ(input->pwdField->text(), "") << "an edit of the account empties the password";
    // The rule works one way only: typing a password leaves the account as it is.
    ASSERT_TRUE(input->pwdField->becomeFirstResponder());
    ASSERT_TRUE(yv::UIKeyboard::typeText("pw"));
    EXPECT_EQ(input->accountField->text(), "   1");

    // The Return key logs in, the texts as typed.
    QQLoginClient::script().nextStartCode = 2;
    // The start code 2 makes the client refuse within the call itself, so the toast can be read,
    // and the cover found gone, without advancing the time.
    EXPECT_TRUE(input->textFieldShouldReturn(input->pwdField.get()));
    EXPECT_EQ(toast(), "登录失败") << "the client refused \"   1\" at once";
    EXPECT_FALSE(coverText());
}

// A login that starts takes the keyboard away at once, by the button or the Return key: it went
// only once the picture screen had slid in over the fields, and was still leaving when that
// screen was shown.
TEST(QQAccountScreen, ALoginThatStartsTakesTheKeyboardAway) {
    for (const bool byReturn : {false, true}) {
        SCOPED_TRACE(byReturn ? "the Return key" : "the login button");
        Pushed p;
        auto input = p.push(std::make_shared<YVQQLoginInputViewController>());
        ASSERT_TRUE(input->accountField->becomeFirstResponder());
        ASSERT_TRUE(yv::UIKeyboard::typeText("100001"));
        ASSERT_TRUE(input->pwdField->becomeFirstResponder());
        ASSERT_TRUE(yv::UIKeyboard::typeText("secret"));
        advance(0.5);
        // Without this check the test would also pass if the keyboard had never come up.
        ASSERT_TRUE(yv::UIKeyboard::isVisible());
        if (byReturn)
            input->textFieldShouldReturn(input->pwdField.get());
        else
            input->loginBtnClick();
        // No time passes between the login and this check: the keyboard has to be gone when the
        // call returns, not after an animation.
        EXPECT_FALSE(yv::UIKeyboard::isVisible());
        EXPECT_FALSE(input->pwdField->isFirstResponder());
        advance(0.3);  // before the client answers
        EXPECT_EQ(input->fieldBgImgView->frame(), YVQQLoginInputViewController::kFieldsFrame);
        // The rest of this login, with any toast it shows, runs out here before the next round
        // builds a new screen.
        advance(10);
    }
}

TEST(QQAccountScreen, ForgottenPasswordOpensTheRecoveryPageInTheApplication) {
    int closedPort;
    {
        // The server lives only for this block. Its port number outlives it, so a connection to
        // that port finds nobody listening.
        testenv::TestServer gone;
        closedPort = gone.port();
    }
    // The page's host is on loopback and answers nothing: the screen is what is looked at.
    yv::AppConfig::shared().qqPasswordRecoveryHost = "127.0.0.1:" + std::to_string(closedPort);
    Pushed p;
    auto input = p.push(std::make_shared<YVQQLoginInputViewController>());
    ASSERT_EQ(input->forgetBtn->currentTitle(), "忘记密码？");
    // The tap goes through the simulated touch and not through a direct call, so the button's
    // place on the screen and its action are tested together.
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*input->forgetBtn));
    advance(1);
    auto page = std::dynamic_pointer_cast<YVWebViewController>(p.screen.nav->topViewController());
    ASSERT_TRUE(page) << "the recovery page opens in the application's web page screen";
    EXPECT_EQ(page->url, YVLoginManager::passwordRecoveryURL());
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    EXPECT_TRUE(UIApplication::sharedApplication()->openedURLs().empty()) << "nothing handed to the system";
}

TEST(QQAccountScreen, PicturesOfOneAttemptShareOneScreen) {
    Pushed p;
    auto input = p.push(std::make_shared<YVQQLoginInputViewController>());
    // The flag is false for the first picture of an attempt and true for a later one. The first
    // pushes a picture screen; a later one only changes the image on the screen already on top.
    input->loginWithPicCodeNeed(picture(100), false);
    advance(1);
    auto first = std::dynamic_pointer_cast<YVPicCodeViewController>(p.screen.nav->topViewController());
    ASSERT_TRUE(first);
    input->loginWithPicCodeNeed(picture(80), true);
    advance(1);
    EXPECT_EQ(p.screen.nav->topViewController(), first) << "nothing new pushed";
    EXPECT_EQ(first->codeImgView->image()->size().width, 80);

    // After the picture screen was left, even a later picture of an attempt needs a screen.
    p.screen.nav->popViewControllerAnimated(false);
    input->loginWithPicCodeNeed(picture(60), true);
    advance(1);
    auto second = std::dynamic_pointer_cast<YVPicCodeViewController>(p.screen.nav->topViewController());
    ASSERT_TRUE(second);
    // `first` still holds the old screen, so its address cannot have been reused and the two
    // pointers differ only if a new screen was made.
    EXPECT_NE(second, first);
}

TEST(PictureScreen, LayoutSubmissionAnotherPictureAndEditing) {
    Pushed p;
    auto screen = std::make_shared<YVPicCodeViewController>();
    // The picture is given before the push, so that the screen has it when its view is loaded.
    screen->setImageData(picture(100));
    p.push(screen);
    EXPECT_EQ(compareWithDump(screen->view()->recursiveDescription(), "picture-screen"), "");
    EXPECT_EQ(screen->bgView->frame().origin.y, 64);
    EXPECT_EQ(screen->codeImgView->frame(), CGRectMake(30, 125, 100, 43));
    EXPECT_EQ(screen->changeCodeBtn->frame(), CGRectMake(140, 137, 120, 16));

    // The recording delegate takes the manager's calls from here on, so the test reads them from
    // its log.
    auto delegate = std::make_shared<RecordingLoginDelegate>();
    manager()->setDelegate(delegate);
    screen->onSubmitPicBottonPress(nullptr);
    EXPECT_EQ(toast(), "请输验证码");
    EXPECT_FALSE(coverText()) << "nothing sent";

    // A new picture replaces the one shown; the typed text stays; imageData is not touched.
    screen->codePicTextFiled->setText("AB");
    screen->setPicData(picture(70));
    EXPECT_EQ(screen->codeImgView->image()->size().width, 70);
    EXPECT_EQ(screen->codePicTextFiled->text(), "AB");
    // setPicData changes the image view only: imageData still decodes to the first picture, 100
    // wide, while the view shows the one of 70.
    EXPECT_EQ(UIImage::imageWithData(screen->imageData)->size().width, 100);

    // Each edit moves the content up by 50 and back.
    for (int i = 0; i < 3; ++i) {
        // Three rounds show that the shift does not add up: each goes from 64 to 14 and returns to
        // exactly 64.
        ASSERT_TRUE(screen->codePicTextFiled->becomeFirstResponder());
        advance(0.5);
        EXPECT_EQ(screen->bgView->frame().origin.y, 14);
        screen->viewTap();
        advance(0.5);
        EXPECT_EQ(screen->bgView->frame().origin.y, 64);
    }

    // The code goes untrimmed to the client; a refusal at once sends the login screen home.
    QQLoginClient::script().nextStartCode = 5;
    screen->codePicTextFiled->setText(" ab ");
    screen->onSubmitPicBottonPress(nullptr);
    EXPECT_EQ(toast(), "密码错误，请重新输入");
    // The log holds this one entry, so neither the empty submission nor the new picture reached
    // the delegate earlier in the test.
    EXPECT_EQ(delegate->log, std::vector<std::string>{"backTohome"});
}

TEST(PictureScreen, LeavingItAbandonsTheLogin) {
    Pushed p;
    auto recorder = Recorder::start();
    auto input = p.push(std::make_shared<YVQQLoginInputViewController>());
    // The answer is queued before the login starts; it turns the password login into a request for
    // a picture, which opens the picture screen.
    QQLoginClient::script().answers.push_back(yv::QQServerAnswer::pictureNeeded());
    input->accountField->setText("100001");
    input->pwdField->setText("yovena2016");
    input->loginBtnClick();
    advance(1);
    auto screen = std::dynamic_pointer_cast<YVPicCodeViewController>(p.screen.nav->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_TRUE(manager()->needShowPic);

    // The order matters: the code is sent, and the screen is left before any time passes, so the
    // client's answer can only arrive after the login was abandoned.
    manager()->checkPicCode(QQLoginClient::currentPictureCode());  // an answer on its way
    screen->navigationBarShouldPopItem(nullptr, nullptr);          // the back arrow
    advance(2);
    EXPECT_EQ(p.screen.nav->topViewController(), input);
    EXPECT_FALSE(manager()->needShowPic);
    EXPECT_TRUE(recorder->loginNames().empty()) << "the abandoned login's answer is dropped";
}
