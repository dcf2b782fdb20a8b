#pragma once
// The common library's own QQ login screen: its view is a TMLoginView, and it talks to the QQ
// account login client directly, as the client's callback target, without the application's
// login manager. It checks the two texts, shows a loading box ("登录中") while a login runs,
// starts the client's password login (signatures with the SKEY among them), and hands the QQ
// number and each SKEY a successful login delivers to onLoginSuccessWithQIDAndKey, an overridable
// step. A picture the client asks about shows in the view's picture-code row, and the next tap of
// the login button submits the characters typed there. Failures, and a success without an SKEY,
// show an alert. Nothing in the application shows this screen. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "TMCommon/TMLogin/TMLoginView.h"
#include "platform/clients/QQLoginClient.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewController.h"

class TMLoadingView;

class TMQQLoginViewController : public UIViewController, public yv::QQLoginClientDelegate, public UITextFieldDelegate {
public:
    static constexpr const char* kClientVersion = "1.0.0.0";
    static constexpr uint32_t kSigBitmap = 0x23237;  // the password login's signatures, SKEY included

    // initWithNibName:bundle: — appid from the configuration, a new client, the controller its
    // callback target.
    static std::shared_ptr<TMQQLoginViewController> create();
    TMQQLoginViewController();

    std::shared_ptr<TMLoginView> loginView() const { return loginView_; }
    const std::shared_ptr<yv::QQLoginClient>& loginClient() const { return loginClient_; }
    uint32_t appid = 0;
    void setAppid(uint32_t value) { appid = value; }
    std::shared_ptr<TMLoadingView> loggingView;

    void loadView() override;
    void viewDidLoad() override;
    bool textFieldShouldReturn(UITextField* textField) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const;

    void doLogin();
    void updateImage();
    void onLoginProcessBegin();
    void onLoginProcessFinish();
    void onLoginFailedWithMessage(const std::string& message);
    // The step that receives a successful login's result; here it only writes a debug line.
    virtual void onLoginSuccessWithQIDAndKey(const std::string& qid, const std::string& key);

    // The client's callbacks.
    void qqLoginSucceeded(const std::string& account, const std::vector<yv::QQSignature>& signatures,
                          const std::optional<yv::QQBasicInfo>& basicInfo) override;
    void qqLoginFailed(const std::string& account, int32_t resultCode,
                       const std::optional<yv::QQErrorInfo>& errorInfo) override;
    void qqLoginNeedsPicture(const std::string& account, const std::vector<uint8_t>& picture,
                             const std::string& wording) override;

private:
    bool awaitingPicture() const;

    std::shared_ptr<TMLoginView> loginView_;
    std::shared_ptr<yv::QQLoginClient> loginClient_;
};
