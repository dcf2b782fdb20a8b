#pragma once
// What the two screens that finish a login share (the login screen and the QQ account screen):
// the credential exchange (multipart POST "login"), the user fetch ("user") and the checks of
// their answers.
//
// The exchange's answer must be status 0 with a ticket record holding the ticket and the user id
// before the login manager takes it (loginSuccess, which builds the session cookies and asks its
// delegate, this screen, to fetch the user). Any other answer clears the pending outside
// credential, builds no cookie and shows the server's message (or "服务器数据不可用") in the
// failure alert. A transport failure of either request is shown as a toast. In every failure the
// screen stays as it is, ready for another try. An answer to a request the screen has replaced
// is ignored.
//
// A user answer that carries a user installs it (setLoginUserAndIsNewUser with false) and hands
// over to userDidSignIn, where each screen closes itself its own way.
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "TMCommon/TMModel/TMFormDataSubmiterDelegate.h"
#include "TMCommon/TMModel/TMParams.h"
#include "Yovenaiphone/services/YVLoginManagerDelegate.h"
#include "platform/uikit/UIViewController.h"

class TMFormDataSubmiter;
class YVUserInfoProvider;

class YVCredentialExchangeViewController : public UIViewController,
                                           public TMDataProviderDelegate,
                                           public TMFormDataSubmiterDelegate,
                                           public YVLoginManagerDelegate {
public:
    static constexpr const char* kExchangeURI = "login";
    static constexpr const char* kFailureTitle = "登录失败，请重试";

    // The exchange's fields per login type, cut at the first missing value: "type" = "qq",
    // "uin", "skey"; "type" = "weixin", "refresh_token"; "type" = "kazel", "kzid".
    static TMParams qqExchangeFields(const std::optional<std::string>& qqNumber,
                                     const std::optional<std::string>& skey);
    static TMParams weixinExchangeFields(const std::optional<std::string>& refreshToken);
    static TMParams kazelExchangeFields(const std::optional<std::string>& kazelID);
    // What is wrong with an exchange answer (the text the user sees), or nothing.
    static std::optional<std::string> exchangeFailureMessage(const std::shared_ptr<TMSerializable>& answer);
    // What is wrong with a user answer, or nothing: no answer or no result record
    // "服务器数据不可用"; a status other than 0 its message or "服务器数据错误"; no user
    // "数据错误，请稍候重试.".
    static std::optional<std::string> userFailureMessage(const std::shared_ptr<TMSerializable>& answer);

    // The running exchange and user request (a new one replaces the old).
    std::shared_ptr<TMFormDataSubmiter> exchangeTicketSubmiter;
    std::shared_ptr<YVUserInfoProvider> provider;

    // Posts the fields to "login".
    void startExchange(const TMParams& fields);
    // Starts the user request.
    void fetchUserInfo();
    // The failure alert ("登录失败，请重试", the text, "知道了").
    void onLoadDataError(const std::string& text);
    // A transport failure's text, as a toast.
    void onUpdateFinished(const std::string& text);

    // YVLoginManagerDelegate
    void loginSuccessWithuinKey(const std::string& uin, const std::string& key) override {}
    void loginSuccessGetUserInfo() override { fetchUserInfo(); }

    // Request callbacks.
    void submitterDidFinishLoadWithResult(TMFormDataSubmiter* submitter,
                                          const std::shared_ptr<TMSerializable>& result) override;
    void submitterDidFinishLoadWithError(TMFormDataSubmiter* submitter, const NSError& error) override;
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

protected:
    // The user is installed: close the screen.
    virtual void userDidSignIn() = 0;

    // Closes the login stack laid over the root screen: the navigation controller's view leaves
    // its superview and the controller its parent.
    void closeLoginOverlay();
    // Closes the presented login stack: "loginInfo", the dismissal (animated), and "login" once
    // the dismissal has finished.
    void dismissPresentedLogin();
};
