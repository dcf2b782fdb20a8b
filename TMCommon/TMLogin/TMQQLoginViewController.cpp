/*
 * Runs a QQ login from the button tap to a delivered key or an alert. doLogin serves both stages:
 * it sends the account and password or, while the picture-code row shows, the typed code. The
 * client answers through the qqLogin callbacks, which close the loading box and then hide the row
 * after success or failure, or show it when a picture is needed. The row's visibility is thus the
 * state that decides what the next tap does.
 */
#include "TMCommon/TMLogin/TMQQLoginViewController.h"

#include <cctype>
#include <cstdlib>

#include "TMCommon/TMHelpers/TMLog.h"
#include "TMCommon/TMUI/TMLoadingView.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Text.h"
#include "platform/uikit/UIAlertView.h"

namespace {
constexpr const char* kNoSKEY = "登陆服务错误";
constexpr const char* kLoginFailed = "登录失败";

// Gives 0 for text that is empty, has trailing characters or exceeds 32 bits: "123" gives 123,
// while "123x" and "4294967296" give 0.
uint32_t configuredAppId() {
    const std::string& text = yv::AppConfig::shared().qqAppId;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    return text.empty() || (end && *end) || v > UINT32_MAX ? 0 : static_cast<uint32_t>(v);
}
}  // namespace

std::shared_ptr<TMQQLoginViewController> TMQQLoginViewController::create() {
    auto controller = std::make_shared<TMQQLoginViewController>();
    // Set here and not in the constructor, where no shared_ptr owns the controller yet.
    controller->loginClient_->setDelegate(controller);
    return controller;
}

TMQQLoginViewController::TMQQLoginViewController()
    : appid(configuredAppId()), loginClient_(std::make_shared<yv::QQLoginClient>(kClientVersion)) {}

void TMQQLoginViewController::loadView() {
    loginView_ = TMLoginView::create(CGRectZero);
    setView(loginView_);
}

void TMQQLoginViewController::viewDidLoad() {
    auto me = self<TMQQLoginViewController>();
    loginView_->passwordField->setDelegate(me);
    loginView_->loginButton->addTarget(me, &TMQQLoginViewController::doLogin, UIControlEventTouchUpInside);
    loginView_->captchaImageView->addTarget(me, &TMQQLoginViewController::updateImage, UIControlEventTouchUpInside);
    loggingView.reset();
}

// Return in the password field acts as the login button does, so it submits the code while the
// picture row shows.
bool TMQQLoginViewController::textFieldShouldReturn(UITextField*) {
    doLogin();
    return false;
}

bool TMQQLoginViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const {
    return orientation == UIInterfaceOrientation::Portrait;
}

bool TMQQLoginViewController::awaitingPicture() const { return loginView_ && !loginView_->captchaField->isHidden(); }

void TMQQLoginViewController::doLogin() {
    if (!loginView_) return;
    const std::string account = loginView_->accountField->text();
    const std::string password = loginView_->passwordField->text();
    if (account.empty()) return onLoginFailedWithMessage("请输入用户名");
    if (password.empty()) return onLoginFailedWithMessage("请输入密码");
    auto me = self<TMQQLoginViewController>();
    int32_t started;
    if (awaitingPicture()) {
        // The login waits for the characters of the picture shown in the picture-code row.
        const std::string code = loginView_->captchaField->text();
        if (code.empty()) return onLoginFailedWithMessage("请输验证码");
        onLoginProcessBegin();
        // Only the code is passed on: the account and password are checked for emptiness above,
        // but edits made to them since the picture appeared are not sent.
        started = loginClient_->checkPictureCode(code, me);
    } else {
        onLoginProcessBegin();
        started = loginClient_->loginWithPassword(account, appid, kSigBitmap, password,
                                                  yv::QQLoginClient::kLoginFlagPassword, me);
    }
    // The client did not start, so the box is closed here, and the row is hidden so that the next
    // tap begins again with the password.
    if (started != yv::QQLoginClient::kResultOK) {
        onLoginProcessFinish();
        loginView_->showCaptchaWithData(false, {});
        onLoginFailedWithMessage(kLoginFailed);
    }
}

void TMQQLoginViewController::updateImage() { loginClient_->refreshPictureCode(self<TMQQLoginViewController>()); }

void TMQQLoginViewController::onLoginProcessBegin() {
    loggingView = std::make_shared<TMLoadingView>("登录中");
    loggingView->show();
}

void TMQQLoginViewController::onLoginProcessFinish() {
    if (loggingView) loggingView->dismiss();
    loggingView.reset();
}

void TMQQLoginViewController::onLoginFailedWithMessage(const std::string& message) {
    std::make_shared<UIAlertView>("", message, nullptr, "知道了")->show();
}

void TMQQLoginViewController::onLoginSuccessWithQIDAndKey(const std::string& qid, const std::string&) {
    TMLogDebug("QQ login succeeded for %s", qid.c_str());
}

void TMQQLoginViewController::qqLoginSucceeded(const std::string&, const std::vector<yv::QQSignature>& signatures,
                                               const std::optional<yv::QQBasicInfo>& basicInfo) {
    // Holds the controller to the end of the method, even if the overridable success step drops
    // the last outside reference.
    auto keep = self<TMQQLoginViewController>();
    onLoginProcessFinish();
    if (loginView_) loginView_->showCaptchaWithData(false, {});
    const std::string qid = basicInfo ? std::to_string(basicInfo->uin) : std::string();
    bool any = false;
    if (basicInfo)
        for (const auto& s : signatures) {
            // The name matches in any letter case, and two SKEY entries would call the success
            // step twice.
            if (yv::Text::toUpper(s.name) != "SKEY") continue;
            any = true;
            onLoginSuccessWithQIDAndKey(qid, std::string(s.data.begin(), s.data.end()));
        }
    // Also reached when basicInfo is absent: without a number the signatures are not looked at,
    // even if an SKEY is among them.
    if (!any) onLoginFailedWithMessage(kNoSKEY);
}

void TMQQLoginViewController::qqLoginFailed(const std::string&, int32_t,
                                            const std::optional<yv::QQErrorInfo>& errorInfo) {
    onLoginProcessFinish();
    if (loginView_) loginView_->showCaptchaWithData(false, {});
    // An absent or empty message from the client falls back to the general text.
    onLoginFailedWithMessage(errorInfo && !errorInfo->message.empty() ? errorInfo->message : kLoginFailed);
}

void TMQQLoginViewController::qqLoginNeedsPicture(const std::string&, const std::vector<uint8_t>& picture,
                                                  const std::string&) {
    onLoginProcessFinish();
    if (!loginView_) return;
    // Clears what was typed for an earlier picture, so that it is not submitted for this one.
    loginView_->captchaField->setText("");
    loginView_->showCaptchaWithData(true, picture);
}
