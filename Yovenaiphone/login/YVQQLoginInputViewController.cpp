/*
 * Collects a QQ number and password, starts the login through the login manager and reacts to what
 * comes back. As the manager's delegate it shows verification pictures and the recovery page, and
 * the success notification makes it start the credential exchange. When that has signed the user
 * in, userDidSignIn closes the login in one of two ways, chosen by bfirstTime. The notification
 * registrations follow the screen's place on the navigation stack: the keyboard ones are dropped
 * whenever it is covered, the success one only once it has left the stack.
 */
#include "Yovenaiphone/login/YVQQLoginInputViewController.h"

#include <algorithm>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/login/YVPicCodeViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "Yovenaiphone/widgets/YVWebViewController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UINavigationController.h"

namespace {
constexpr double kKeyboardAnimationDuration = 0.3;
const uint32_t kFieldTextColor = 0x222222FF;
const uint32_t kLineColor = 0xC8C8C8BB;

std::shared_ptr<UITextField> inputField(const CGRect& frame, const std::string& placeholder) {
    auto f = std::make_shared<UITextField>(frame);
    f->setContentVerticalAlignment(UIControlContentVerticalAlignment::Center);
    f->setPlaceholder(placeholder);
    f->setFont(UIFont::systemFontOfSize(15));
    f->setTextColor(colorWithRGBAHex(kFieldTextColor));
    f->clearButtonMode = UITextFieldViewMode::WhileEditing;
    return f;
}

}  // namespace

void YVQQLoginInputViewController::viewDidLoad() {
    auto me = self<YVQQLoginInputViewController>();
    auto v = view();
    CGRect frame = v->frame();
    frame.origin.y = 0;
    v->setFrame(frame);

    auto background = std::make_shared<UIImageView>(frame);
    background->setUserInteractionEnabled(true);
    background->setBackgroundColor(colorWithRGBAHex(0xF1F1F1FF));
    background->addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>(me, &YVQQLoginInputViewController::backgroundTap));
    v->addSubview(background);

    // bfirstTime must be set before the view is built, because the logo position is fixed here: 95
    // when it is false, otherwise 85 on a four-inch screen and 80 elsewhere.
    const double logoY = !bfirstTime ? 95 : (YVQQLoginView::isFourInchScreen() ? 85 : 80);
    LogoImgView = std::make_shared<UIImageView>(CGRectMake(120, logoY, 79, 65));
    LogoImgView->setImage(UIImage::imageNamed("LoginLogo.png"));
    v->addSubview(LogoImgView);

    // Holds the fields and both buttons, so the keyboard handlers need to move this view alone.
    // Children use its coordinates: the login button at 141 appears at 185 + 141 = 326, or at 75 +
    // 141 = 216 with the keyboard up.
    fieldBgImgView = std::make_shared<UIImageView>(kFieldsFrame);
    fieldBgImgView->setBackgroundColor(UIColor::clearColor());
    fieldBgImgView->setUserInteractionEnabled(true);
    // This view lies over the background as a sibling, so a tap on it doesn't reach the
    // background's recognizer. It needs its own for the keyboard to go away here too.
    fieldBgImgView->addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>(me, &YVQQLoginInputViewController::backgroundTap));
    v->addSubview(fieldBgImgView);

    // Two rows of 55 points, with the dividing line at 55 and the password field from 56. The box
    // runs from -1 to 321, which puts its side borders outside a 320-point screen.
    auto box = std::make_shared<UIView>(CGRectMake(-1, 0, 322, 110));
    box->setBackgroundColor(UIColor::whiteColor());
    box->layer()->setBorderWidth(0.5);
    box->layer()->setBorderColor(colorWithRGBAHex(kLineColor));
    box->addSubview(yv::makeImageView({.image = "iconAccount.png", .frame = CGRectMake(20, 17, 18, 20)}));
    accountField = inputField(CGRectMake(48, 0, 250, 55), "请填写您的QQ帐号");
    // Fills in the last QQ account the login client knows, and leaves the field empty when there
    // is none.
    accountField->setText(YVLoginManager::sharedLoginManager()->getLastUserAccount().value_or(""));
    accountField->setDelegate(me);
    accountField->keyboardType = UIKeyboardType::NumberPad;
    accountField->addTarget(me, &YVQQLoginInputViewController::textFieldDidChange, UIControlEventEditingChanged);
    box->addSubview(accountField);
    auto line = std::make_shared<UIView>(CGRectMake(0, 55, 320, 0.5));
    line->setBackgroundColor(colorWithRGBAHex(kLineColor));
    box->addSubview(line);
    box->addSubview(yv::makeImageView({.image = "iconPwd.png", .frame = CGRectMake(20, 73, 16, 20)}));
    pwdField = inputField(CGRectMake(48, 56, 250, 55), "请填写密码");
    pwdField->setDelegate(me);
    pwdField->secureTextEntry = true;
    pwdField->addTarget(me, &YVQQLoginInputViewController::textFieldDidChange, UIControlEventEditingChanged);
    box->addSubview(pwdField);
    fieldBgImgView->addSubview(box);

    auto login = UIButton::buttonWithType(UIButtonType::Custom);
    login->setFrame(CGRectMake(20, 141, 280, 44));
    login->setTitle("QQ登录", UIControlStateNormal);
    login->setTitleColor(colorWithRGBAHex(0x30A0D7FF), UIControlStateNormal);
    login->setBackgroundColor(UIColor::whiteColor());
    login->layer()->setBorderWidth(0.5);
    login->layer()->setBorderColor(colorWithRGBAHex(0x69B2E0FF));
    login->layer()->setCornerRadius(4);
    login->addTarget(me, &YVQQLoginInputViewController::loginBtnClick, UIControlEventTouchUpInside);
    fieldBgImgView->addSubview(login);

    forgetBtn = UIButton::buttonWithType(UIButtonType::Custom);
    forgetBtn->setFrame(CGRectMake(226, 230, 100, 33));
    forgetBtn->setTitle("忘记密码？", UIControlStateNormal);
    forgetBtn->setTitleColor(colorFromHexString("#b2bcc4"), UIControlStateNormal);
    forgetBtn->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    forgetBtn->addTarget(me, &YVQQLoginInputViewController::forgetPwd, UIControlEventTouchUpInside);
    fieldBgImgView->addSubview(forgetBtn);

    // From here on the manager's picture and recovery requests come to this screen, replacing the
    // delegate set before, such as the one YVQQLoginView installs.
    YVLoginManager::sharedLoginManager()->setDelegate(me);

    auto bar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, frame.size.width, 64));
    bar->setLeftArrowBackItemWithWord("返回", "QQ账户登录", me);
    v->addSubview(bar);

    // viewWillAppear registers the keyboard observers again; addObserver removes the old ones
    // first, so they don't pile up.
    addObserver();
}

void YVQQLoginInputViewController::addObserver() {
    auto me = self<YVQQLoginInputViewController>();
    auto& center = NSNotificationCenter::defaultCenter();
    // Removing before adding keeps one registration per notification however often this runs. With
    // two, each keyboard change would start its animation twice.
    center.removeObserver(this, UIKeyboardWillShowNotification);
    center.removeObserver(this, UIKeyboardWillHideNotification);
    center.addObserver(me, UIKeyboardWillShowNotification,
                       yv::weakBind(this, &YVQQLoginInputViewController::keyboardWillShow));
    center.addObserver(me, UIKeyboardWillHideNotification,
                       yv::weakBind(this, &YVQQLoginInputViewController::keyboardWillHide));
}

void YVQQLoginInputViewController::viewWillAppear(bool animated) {
    auto& center = NSNotificationCenter::defaultCenter();
    // The registration outlives being covered by the picture screen, so coming back would add a
    // second one without this removal, and one success would start two exchanges.
    center.removeObserver(this, YVLoginManager::kQQLoginServiceDidSuccessNotification);
    center.addObserver(self<YVQQLoginInputViewController>(), YVLoginManager::kQQLoginServiceDidSuccessNotification,
                       yv::weakBind(this, &YVQQLoginInputViewController::qqLoginServiceDidSuccessNotification));
    addObserver();
}

bool YVQQLoginInputViewController::isOnNavigationStack() const {
    // Compares by identity, so another screen of the same class doesn't count. Without a
    // navigation controller the answer is false, and viewWillDisappear then drops all
    // registrations.
    auto nav = navigationController();
    if (!nav) return false;
    const auto& stack = nav->viewControllers();
    return std::any_of(stack.begin(), stack.end(), [this](const auto& c) { return c.get() == this; });
}

void YVQQLoginInputViewController::viewWillDisappear(bool animated) {
    auto& center = NSNotificationCenter::defaultCenter();
    // Covered by the picture screen (or the recovery page), the screen still owns the login
    // attempt: a code accepted there must still lead to the exchange.
    if (isOnNavigationStack()) {
        // The keyboard of the covering screen must not move the fields here. viewWillAppear
        // registers both again on the way back.
        center.removeObserver(this, UIKeyboardWillShowNotification);
        center.removeObserver(this, UIKeyboardWillHideNotification);
    } else {
        // No longer on the stack, so the success notification goes as well and a late one can't
        // start an exchange for a screen that was left.
        center.removeObserver(this);
    }
}

// ---- typing and the login button ------------------------------------------------------------------

void YVQQLoginInputViewController::loginBtnClick() {
    auto center = TMMessageCenter::defaultCenter();
    // The account is checked before the password, so with both empty only the first message
    // appears. Neither case reaches the login manager.
    if (accountField->text().empty()) {
        center->sendMessage("请输入QQ号", true);
        return;
    }
    if (pwdField->text().empty()) {
        center->sendMessage("请输入密码", true);
        return;
    }
    // The login covers the screen and may lead to the picture screen: the keyboard goes now,
    // not once that screen has slid in over the fields.
    backgroundTap();
    YVLoginManager::sharedLoginManager()->doQQLoginWithAccountPwd(accountField->text(), pwdField->text());
}

bool YVQQLoginInputViewController::textFieldShouldReturn(UITextField*) {
    // Serves both fields: Return in the account field also tries to log in, and with no password
    // yet it ends in the password message.
    loginBtnClick();
    return true;
}

void YVQQLoginInputViewController::textFieldDidChange(UITextField* field) {
    // The password belongs to the account typed before, so any edit of the number clears it. The
    // password field reports here too, but its own edits fall through the comparison.
    if (field && field == accountField.get()) pwdField->setText("");
}

void YVQQLoginInputViewController::backgroundTap() {
    accountField->resignFirstResponder();
    pwdField->resignFirstResponder();
}

void YVQQLoginInputViewController::keyboardWillShow() {
    UIView::animateWithDuration(kKeyboardAnimationDuration, yv::weakBind(this, [](YVQQLoginInputViewController& s) {
                                    // Sets a fixed frame instead of adding an offset, so a
                                    // repeated notification, as when the keyboard changes its
                                    // height, leaves the fields in the same place.
                                    s.fieldBgImgView->setFrame(kFieldsFrameWithKeyboard);
                                }));
}

void YVQQLoginInputViewController::keyboardWillHide() {
    UIView::animateWithDuration(kKeyboardAnimationDuration, yv::weakBind(this, [](YVQQLoginInputViewController& s) {
                                    s.fieldBgImgView->setFrame(kFieldsFrame);
                                }));
}

void YVQQLoginInputViewController::forgetPwd() { YVLoginManager::sharedLoginManager()->forgetPwd(); }

// ---- the login manager's callbacks ------------------------------------------------------------------

void YVQQLoginInputViewController::loginWithPicCodeNeed(const std::vector<uint8_t>& picture, bool need) {
    auto nav = navigationController();
    // A later picture of the attempt goes to the picture screen shown; without one on the stack
    // (it was left meanwhile) a new one is shown.
    const bool shown = picCodeViewController && nav &&
                       std::find(nav->viewControllers().begin(), nav->viewControllers().end(), picCodeViewController) !=
                           nav->viewControllers().end();
    if (need && shown) {
        picCodeViewController->setPicData(picture);
        return;
    }
    // Reached when need is false or when no picture screen is on the stack. The new screen
    // replaces the remembered one, so that later pictures of the attempt find it.
    picCodeViewController = std::make_shared<YVPicCodeViewController>();
    // Has to come before the push: the picture screen reads this data only once, while its view is
    // built.
    picCodeViewController->setImageData(picture);
    if (nav) nav->pushViewController(picCodeViewController, true);
}

void YVQQLoginInputViewController::getPwdByURL(const std::string& url) {
    auto nav = navigationController();
    if (!nav) return;
    auto page = std::make_shared<YVWebViewController>();
    page->url = url;
    // Takes effect only when set before the push.
    page->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(page, true);
}

void YVQQLoginInputViewController::qqLoginServiceDidSuccessNotification(const NSNotification&) {
    // A strong reference for the whole handler, so the screen outlives the change to the stack
    // below. It also serves as the target of the pop.
    auto keep = self<YVQQLoginInputViewController>();
    // The picture screen leaves once its code has led to the SKEY.
    if (auto nav = navigationController(); nav && nav->topViewController().get() != this)
        nav->popToViewController(keep, true);
    auto login = YVLoginManager::sharedLoginManager();
    // The number and key are read from the login manager at this moment, since the notification
    // itself isn't used.
    startExchange(qqExchangeFields(login->qqNumber, login->qqSKEY()));
}

void YVQQLoginInputViewController::userDidSignIn() { ignoreLogin(); }

void YVQQLoginInputViewController::ignoreLogin() {
    // bfirstTime tells how the login was put on screen: false means it was presented and has to be
    // dismissed, true means it is an overlay to be taken off.
    if (!bfirstTime) {
        removeSelf();
        return;
    }
    // Closing the overlay may release the last other owner of this screen; the local reference
    // keeps it alive until the notification has been posted.
    auto keep = self<YVQQLoginInputViewController>();
    closeLoginOverlay();
    // Posted after the overlay is closed, so that observers don't act while the login still covers
    // the app.
    NSNotificationCenter::defaultCenter().postNotificationName(YVLoginManager::kLoginNotification);
}

void YVQQLoginInputViewController::removeSelf() { dismissPresentedLogin(); }

void YVQQLoginInputViewController::backTohome() {
    // Without animation, and for the whole stack: screens pushed above the root, this one
    // included, go at once.
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(false);
}

bool YVQQLoginInputViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}

void YVQQLoginInputViewController::qqQuickLoginBtnClick() {
    YVLoginManager::sharedLoginManager()->doFastLoginBottonPress();
}

void YVQQLoginInputViewController::closeBtnClick() {
    if (auto t = loginTarget.lock()) t->closeBtnClick();
}
