#pragma once
// The process-wide sign-in state: which outside account system the user came from (the login
// type), the signed-in user's record, the service's session pair (user id `uin` and login
// `ticket`), the WeChat union id, the push token and the device description. It restores the last
// login at start (loginCheck), completes a login once a screen has exchanged an outside credential
// for a session (loginSuccess, then setLoginUserAndIsNewUser with the user record), signs out
// (loginOut), keeps the login record and announces changes with the notifications "login" and
// "logout" (no object).
//
// It is also the callback target of the QQ account login client: password login, quick login
// through the QQ application, picture verification and the start-up signature exchange. A QQ
// success leaves the QQ number and SKEY as the pending QQ credential (qqNumber, qqSKEY) and posts
// "kQQLoginServiceDidSuccessNotification"; the visible login screen exchanges it for a session.
//
// Where the state lives:
// - the login type: user defaults "yvloginType", written when a user is installed or removed;
// - the record: Documents/"login_info_ios" (YVLoginInfoObject), written atomically; empty (zero
//   bytes) when nobody is signed in;
// - secrets: the login ticket and the pending QQ SKEY in the keychain stand-in, never in a file;
// - the session cookies: the cookie manager, in the shared cookie storage.
//
// Main thread only; the one lock is the one that makes the singleton.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/data/YVSession.h"
#include "platform/clients/QQLoginClient.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSObject.h"

class YVUserObject;
class YVExchangeTicketObject;
class YVLoginManagerDelegate;
class TMXMLSerializer;

class YVLoginManager : public NSObject, public yv::QQLoginClientDelegate {
public:
    enum LoginType : int64_t {
        kLoginTypeUnknown = 0,  // never signed in
        kLoginTypeWeChat = 1,
        kLoginTypeQQ = 2,
        kLoginTypeAccount = 3,  // the maker's own account
        kLoginTypeNone = 4,     // signed out
    };

    // Notifications of the login flows (no object).
    static constexpr const char* kLoginNotification = "login";
    static constexpr const char* kLogoutNotification = "logout";
    static constexpr const char* kLoginInfoNotification = "loginInfo";
    static constexpr const char* kLoginRefreshInfoForMyInfoNotification = "loginRefreshInfoForMyInfo";
    static constexpr const char* kQQLoginServiceDidSuccessNotification = "kQQLoginServiceDidSuccessNotification";
    static constexpr const char* kWeiXinLoginServiceDidSuccessNotification =
        "kWeiXinLoginServiceDidSuccessNotification";
    static constexpr const char* kazelLoginServiceDidSuccessNotification = "kazelLoginServiceDidSuccessNotification";
    static constexpr const char* kDismissLoginViewControllerNotification = "dismissLoginViewControllerFromNoti";

    // User defaults.
    static constexpr const char* kLoginTypeKey = "yvloginType";
    static constexpr const char* kLatestDateKey = "latestDate";
    static constexpr const char* kNearlyDateKey = "nearylyDate";
    // The record file in Documents.
    static constexpr const char* kLoginInfoFileName = "login_info_ios";
    // Keychain items (service, account) of the secrets.
    static constexpr const char* kKeychainService = "com.yovena.login";
    static constexpr const char* kTicketAccount = "ticket";
    static constexpr const char* kQQSKEYAccount = "qqskey";

    // Values passed to the QQ client.
    static constexpr const char* kQQClientVersion = "1.0.0.0";
    static constexpr uint32_t kQQSignatureType = 0x1000;        // local validity check
    static constexpr uint32_t kQQPasswordSigBitmap = 0x23237;   // password login, start-up exchange
    static constexpr uint32_t kQQQuickLoginSigBitmap = 0x1000;  // exchange after a quick login
    static constexpr uint32_t kQQQuickLoginSubAppId = 1;

    // The singleton, made on first use (under a lock) with its QQ client.
    static std::shared_ptr<YVLoginManager> sharedLoginManager();
    YVLoginManager();
    ~YVLoginManager() override;

    // ---- state (see the header comment; main thread) ----
    // Only the process's manager may exist: its members refer to the one session record.
    YVLoginManager(const YVLoginManager&) = delete;
    YVLoginManager& operator=(const YVLoginManager&) = delete;
    // The session values are the data layer's session record (YVSession::current()): these
    // members are its fields under the names the application uses.
    std::shared_ptr<YVUserObject>& userObject = YVSession::current().userObject;  // read-only outside
    std::optional<std::string>& uin = YVSession::current().uin;                   // cookie "y_uid"
    std::optional<std::string>& ticket = YVSession::current().ticket;             // cookie "y_key"
    int64_t& loginType = YVSession::current().loginType;                          // a LoginType
    std::optional<std::string>& deviceUUID = YVSession::current().deviceUUID;
    std::optional<std::string>& systemVersion = YVSession::current().systemVersion;
    std::optional<std::string>& localizeModel = YVSession::current().localizeModel;
    std::optional<std::string>& iPhoneModel = YVSession::current().iPhoneModel;
    std::optional<std::string>& iPhoneName = YVSession::current().iPhoneName;
    std::optional<std::string> encodedUid;  // for share links
    std::optional<std::string> openID;      // WeChat union id of a WeChat user
    std::optional<std::string> msgCount;
    bool bOnPublicInfoPage = false;
    bool needShowPic = false;  // a picture has been shown in the current QQ login attempt
    bool keyValid = false;     // the start-up QQ restore found a valid signature and the cookies
    bool isNew = false;        // the flag of the last change of user
    bool isOnLogin = false;    // a user is signed in (set with setLoginState)
    // The QQ number of the pending QQ credential (its SKEY is qqSKEY()).
    std::optional<std::string> qqNumber;

    std::optional<std::string> deviceToken() const { return YVSession::current().deviceToken; }
    void setDeviceToken(const std::optional<std::string>& token) { YVSession::current().deviceToken = token; }
    void setLoginState(bool onLogin) { isOnLogin = onLogin; }

    std::shared_ptr<YVLoginManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<YVLoginManagerDelegate>& delegate) { delegate_ = delegate; }

    // ---- sign-in state ----
    // Start-up restore by the stored login type (called once at launch).
    void loginCheck();
    // The session pair from the exchange's ticket record; builds the session cookies when both
    // are there; then asks the delegate to fetch the user.
    void loginSuccess(const std::shared_ptr<YVExchangeTicketObject>& ticketRecord);
    // setLoginUser:andIsNewUser: — installs or removes the user: push bind or unbind, cookie
    // deletion at a removal, the URL cache cleared whenever the signed-in user changes, then the
    // login type into "yvloginType" and the record written.
    void setLoginUserAndIsNewUser(std::shared_ptr<YVUserObject> user, bool isNewUser);
    // setLoginUserAndIsNewUser with false.
    void updateUserData(std::shared_ptr<YVUserObject> user);
    // Signs out of the current account system and clears everything; posts "logout" with
    // {"bClickLogOut": "true"}.
    void loginOut();
    // Tells the delegate loginSuccessGetUserInfo.
    void setupUserInfoWith();

    // The message box's newest-message time: style 0 "latestDate", 1 "nearylyDate". A missing,
    // unreadable or other-style time answers now minus 10,000 days.
    NSDate getLatestTime(int64_t style) const;
    void cacheLatestDateStyle(NSDate date, int64_t style);
    // Removes the message times and empties the search history "his.plist" in Documents.
    void emptyCacheDefaults();

    // ---- the record ----
    std::string loginInfoFileName() const;
    void saveLoginInfo();
    // Reads the record; a missing or empty file gives no user and no ticket, a damaged one reads
    // as signed out, is put aside under a name of its own (yv::DamagedFiles: "login_info_ios.damaged",
    // then "-2", "-3", ...) and reported once.
    void loadLoginInfo();
    // Damaged records met so far (tests).
    int damagedRecordReports() const { return damagedRecordReports_; }

    // ---- the pending outside credential ----
    std::optional<std::string> qqSKEY() const;
    // Forgets the pending QQ number and SKEY.
    void clearOutsideCredential();

    // ---- QQ account sign-in ----
    // The QQ login application identifier (configuration) and the quick-login URL scheme.
    static uint32_t qqLoginAppId();
    static std::string quickLoginScheme();
    // The address of the QQ password-recovery page.
    static std::string passwordRecoveryURL();
    std::optional<std::string> getLastUserAccount() const;
    void doQQLoginWithAccountPwd(const std::string& account, const std::string& pwd);
    // True when the QQ application was opened for a quick login.
    bool doFastLoginBottonPress();
    // The QQ application's answer (the application delegate hands it over).
    void resolveQuickLoginResult(const std::string& url);
    void checkPicCode(const std::string& code);
    void refreshCodeImg();
    // Abandons the pending QQ login.
    void resetLoginProcess();
    // The failure toast of a client result code.
    void resetLogin(int32_t code);
    // Sends the delegate the password-recovery address.
    void forgetPwd();
    // The client's password-input callback; nothing calls it.
    void needInputPasswordWithTips(const std::string& title, const std::string& tips);
    // The message of a client result code.
    static std::string messageForResultCode(int32_t code);

    // The client's callbacks.
    void qqLoginSucceeded(const std::string& account, const std::vector<yv::QQSignature>& signatures,
                          const std::optional<yv::QQBasicInfo>& basicInfo) override;
    void qqLoginFailed(const std::string& account, int32_t resultCode,
                       const std::optional<yv::QQErrorInfo>& errorInfo) override;
    void qqLoginNeedsPicture(const std::string& account, const std::vector<uint8_t>& picture,
                             const std::string& wording) override;

    // The process's QQ client.
    const std::shared_ptr<yv::QQLoginClient>& qqClient() const { return qqClient_; }

    // Forgets everything in memory, with a new QQ client (tests).
    void resetForTesting();

private:
    std::shared_ptr<TMXMLSerializer> recordSerializer();
    void storeTicket();
    void failQQLogin(const std::string& message);
    void post(const char* name) const;

    std::weak_ptr<YVLoginManagerDelegate> delegate_;
    std::shared_ptr<TMXMLSerializer> serializer_;
    std::shared_ptr<yv::QQLoginClient> qqClient_;
    int damagedRecordReports_ = 0;
};
