/*
 * Turns the result of an outside login into a signed-in user and picks how the screen closes
 * afterwards. The three flags choose the login view's style in viewDidLoad and are read again at
 * the end, where they separate an overlay, a WeChat link and a presented screen. A success
 * notification fills the exchange fields and starts the base class's exchange; userDidSignIn then
 * takes over and may first ask about the public account. Several closing paths can release the
 * screen, so they hold a reference to it until their last step.
 */
#include "Yovenaiphone/login/YVQQLoginViewController.h"

#include <nlohmann/json.hpp>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/login/YVQQLoginInputViewController.h"
#include "Yovenaiphone/services/YVLoginHooks.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"

namespace {
// Gives a value only when the key exists and holds a string. A number, a null or a parent that is
// not an object gives nullopt instead of a JSON exception, so odd notification contents count as a
// missing field.
std::optional<std::string> textAt(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}
}  // namespace

// The flags keep their defaults, so the new screen gets style 1 and a close button that dismisses
// it. A null presenter answers nullptr and nothing is created.
std::shared_ptr<UINavigationController> YVQQLoginViewController::presentFrom(
    const std::shared_ptr<UIViewController>& presenter) {
    if (!presenter) return nullptr;
    auto nav = std::make_shared<UINavigationController>(std::make_shared<YVQQLoginViewController>());
    nav->setNavigationBarHidden(true);
    presenter->presentViewController(nav, true);
    return nav;
}

void YVQQLoginViewController::post(const char* name) const {
    NSNotificationCenter::defaultCenter().postNotificationName(name);
}

// Later tests override earlier ones: changeAccount wins over forWeixinJump, which wins over
// bfirstTime. With bfirstTime and forWeixinJump both set, style goes from 0 to 2.
int32_t YVQQLoginViewController::loginViewStyle() const {
    int32_t style = bfirstTime ? 0 : 1;
    if (forWeixinJump) style = 2;
    if (changeAccount) style = 3;
    return style;
}

void YVQQLoginViewController::viewDidLoad() {
    auto me = self<YVQQLoginViewController>();
    auto v = view();
    v->setBackgroundColor(UIColor::blueColor());
    CGRect frame = v->frame();
    // The login view gets this same frame, so the origin has to be reset before it is built.
    frame.origin.y = 0;
    v->setFrame(frame);

    loginView = YVQQLoginView::createWithFrameDelegateStyle(frame, me, loginViewStyle());
    v->addSubview(loginView);
    // Needs the login view to exist. A missing address is passed on as an empty string.
    if (changeAccount) loginView->initWeixinPhoto(weixinPhoto.value_or(""));

    // The first-time form ends here without a bar; its way out is the skip button in the login
    // view.
    if (bfirstTime) return;
    auto bar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, frame.size.width, YVTopBarHeight()));
    bar->setTitle("登录");
    bar->setLeftItem(std::make_shared<UIBarButtonItem>());
    auto close = UIButton::buttonWithType(UIButtonType::Custom);
    close->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    close->setTitleColor(colorWithRGBAHex(0x0C82DAFF), UIControlStateNormal);
    close->setFrame(CGRectMake(3, YVSystemVersionAtLeast7() ? 27 : 7, 46, 30));
    close->setTitle("关闭", UIControlStateNormal);
    // The link forms lie over another controller's view and were not presented, so a dismissal is
    // not their way out. Their button closes the overlay and opens the link as a guest.
    if (forWeixinJump || changeAccount)
        close->addTarget(me, &YVQQLoginViewController::weixinJumpClose, UIControlEventTouchUpInside);
    else
        close->addTarget(me, &YVQQLoginViewController::closeBtnClick, UIControlEventTouchUpInside);
    bar->addSubview(close);
    // Added after the login view, so the bar and its close button lie on top of it.
    v->addSubview(bar);
}

// Registration is paired with the removal in viewWillDisappear. While another screen covers this
// one, a success notification does not start an exchange here, and coming back does not leave two
// registrations.
void YVQQLoginViewController::viewWillAppear(bool animated) {
    auto me = self<YVQQLoginViewController>();
    auto& center = NSNotificationCenter::defaultCenter();
    center.addObserver(me, YVLoginManager::kWeiXinLoginServiceDidSuccessNotification,
                       yv::weakBind(this, &YVQQLoginViewController::weiXinLoginServiceDidSuccessNotification));
    center.addObserver(me, YVLoginManager::kQQLoginServiceDidSuccessNotification,
                       yv::weakBind(this, &YVQQLoginViewController::qqLoginServiceDidSuccessNotification));
    center.addObserver(me, YVLoginManager::kazelLoginServiceDidSuccessNotification,
                       yv::weakBind(this, &YVQQLoginViewController::kazelLoginServiceDidSuccessNotification));
    center.addObserver(me, YVLoginManager::kDismissLoginViewControllerNotification,
                       yv::weakBind(this, &YVQQLoginViewController::closeBtnClick));
    // Set on each appearance, not just once at loading, so this screen is the delegate again after
    // another screen has been in front.
    YVLoginManager::sharedLoginManager()->setDelegate(me);
}

void YVQQLoginViewController::viewWillDisappear(bool animated) {
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

// ---- the credential exchange ------------------------------------------------------------------------

void YVQQLoginViewController::weiXinLoginServiceDidSuccessNotification(const NSNotification& note) {
    // value() below throws on anything but an object, so other contents are replaced by an empty
    // object.
    const nlohmann::json userInfo = note.userInfo->is_object() ? *note.userInfo : nlohmann::json::object();
    // Must be stored before the exchange starts: the public-account check after sign-in is made
    // with this id. Without a "unionid" string the old id is overwritten with nothing, so an
    // earlier user's id is not used for this login.
    YVLoginManager::sharedLoginManager()->openID =
        textAt(userInfo.value("kWeiXinLoginUserInfo", nlohmann::json::object()), "unionid");
    startExchange(weixinExchangeFields(textAt(userInfo, "kWeiXinLoginRefreshToken")));
}

void YVQQLoginViewController::qqLoginServiceDidSuccessNotification(const NSNotification&) {
    auto login = YVLoginManager::sharedLoginManager();
    startExchange(qqExchangeFields(login->qqNumber, login->qqSKEY()));
}

void YVQQLoginViewController::kazelLoginServiceDidSuccessNotification(const NSNotification&) {
    startExchange(kazelExchangeFields(YVLoginHooks::shared().kazelID()));
}

// Called as the login manager's delegate when the session already exists, so it goes straight to
// the user fetch and skips the credential exchange.
void YVQQLoginViewController::loginSuccessGetUserInfo() {
    fetchUserInfo();
    // Leaves the QQ account screen if it was pushed.
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(false);
}

// ---- after the user arrived ---------------------------------------------------------------------------

bool YVQQLoginViewController::publicInfoCheck() {
    return !NSUserDefaults::standardUserDefaults().boolForKey(kPublicInfoKey);
}

// Three endings: a WeChat login whose check is still due waits for that check, a first-time
// overlay closes at once, and the rest goes through removeSelf. The refresh notification at the
// end is posted in all three cases, also while the check is still waiting for its answer.
void YVQQLoginViewController::userDidSignIn() {
    auto keep = self<YVQQLoginViewController>();
    if (YVLoginManager::sharedLoginManager()->loginType == YVLoginManager::kLoginTypeWeChat && publicInfoCheck()) {
        // Every end of the check ends the login: without that the user would be signed in behind
        // a login screen that never closes.
        YVLoginHooks::shared().wxBindCheck(yv::weakBind(this, &YVQQLoginViewController::afterPublicInfoCheck),
                                           yv::weakBind(this, &YVQQLoginViewController::publicInfoCheckUnanswered));
    } else if (bfirstTime) {
        ignoreLogin();
        post(YVLoginManager::kLoginNotification);
    } else {
        removeSelf();
    }
    post(YVLoginManager::kLoginRefreshInfoForMyInfoNotification);
}

void YVQQLoginViewController::afterPublicInfoCheck(bool follows) {
    // Asked once per installation: the flag is set only by an answer.
    auto& settings = NSUserDefaults::standardUserDefaults();
    // Either answer sets the flag, also "does not follow". The unanswered path skips this method,
    // which keeps the check due.
    settings.setBool(true, kPublicInfoKey);
    settings.synchronize();
    finishPublicInfoCheck(follows);
}

void YVQQLoginViewController::publicInfoCheckUnanswered() { finishPublicInfoCheck(false); }

// An account that follows is done and the screen closes. One that does not gets the binding
// introduction pushed on top, and the login notification is then left to that screen's close
// action.
void YVQQLoginViewController::finishPublicInfoCheck(bool follows) {
    auto keep = self<YVQQLoginViewController>();
    if (follows && bfirstTime) {
        auto& defaults = NSUserDefaults::standardUserDefaults();
        // Starts from the stored dictionary so that entries of other accounts survive; only the
        // current uin is set to true.
        nlohmann::json bound = defaults.dictionaryForKey(kPublicInfoBindKey).value_or(nlohmann::json::object());
        bound[YVLoginManager::sharedLoginManager()->uin.value_or("")] = true;
        defaults.setObject(bound, kPublicInfoBindKey);
        defaults.synchronize();
        ignoreLogin();
        post(YVLoginManager::kLoginNotification);
    } else if (follows) {
        removeSelf();
    } else if (auto bind = YVLoginHooks::shared().makeWXBindViewController(bfirstTime)) {
        if (auto nav = navigationController()) nav->pushViewController(bind, true);
    }
}

// A presented screen leaves through the base class's dismissal. A link form closes its overlay,
// opens the linked question and posts the login notification last. It reads weixinUrl after the
// overlay is gone, so it relies on the caller holding the screen; both callers here do so with
// `keep`.
void YVQQLoginViewController::removeSelf() {
    if (!forWeixinJump && !changeAccount) {
        dismissPresentedLogin();
        return;
    }
    ignoreLogin();
    post(YVLoginManager::kLoginRefreshInfoForMyInfoNotification);
    YVLoginHooks::shared().jumpQuestionDetailWithQstring(weixinUrl.value_or(""));
    post(YVLoginManager::kLoginNotification);
}

// ---- other actions ---------------------------------------------------------------------------------------

void YVQQLoginViewController::closeBtnClick() { dismissViewControllerAnimated(true); }

void YVQQLoginViewController::ignoreLogin() { closeLoginOverlay(); }

void YVQQLoginViewController::weixinJumpClose() {
    // weixinUrl is read after the overlay has closed, which may drop the last other reference to
    // this screen.
    auto keep = self<YVQQLoginViewController>();
    // Declining a link's login keeps whoever is signed in: the link only opens as a guest.
    ignoreLogin();
    YVLoginHooks::shared().directlyjumpQuestionDetailWithQstring(weixinUrl.value_or(""));
}

void YVQQLoginViewController::pushInputViewController() {
    auto input = std::make_shared<YVQQLoginInputViewController>();
    // Only the first-time flag is handed on; the link flags stay with this screen.
    input->setBfirstTime(bfirstTime);
    if (auto nav = navigationController()) nav->pushViewController(input, true);
}

// This screen is the root of its navigation controller, so this removes what was pushed above it
// and leaves the login screen itself open.
void YVQQLoginViewController::backTohome() {
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(false);
}

// The bar on screen is a separate view and the navigation controller's own bar is hidden, so the
// controller has to be popped by hand here.
bool YVQQLoginViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
