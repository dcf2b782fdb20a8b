#pragma once
// The account library's facade: client credentials, the web login screen over the key window,
// the signed-in account in the keychain, the signed logout and the statistics ping.
//
// The client secret is kept in memory only (client_secret, or the configured
// accountClientSecret when this process has not been given one): it signs the logout and is
// never stored, sent or logged. Account ids and user records live in the keychain
// ("kzpp_login_kzid", "kzpp_login_userinfo_*"); the client id under "kzpp_client_id".
//
// Everything runs on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"

class KZAUserInfo;
class UINavigationController;

class KazelPassport : public NSObject {
public:
    using LoginSuccess = std::function<void(const std::string& kzid, const std::shared_ptr<KZAUserInfo>& userInfo)>;
    using LoginFail = std::function<void(const NSError& error)>;
    using LogoutSuccess = std::function<void(const std::string& statusText)>;

    static std::shared_ptr<KazelPassport> sharedInstance();

    std::optional<int64_t> client_id;
    std::optional<std::string> client_secret;
    int64_t currentLoginType = 0;  // 1 "QQ", 2 "新浪微博", 5 "卡泽账户", others "未登录"
    std::optional<std::string> currentVersion;
    bool isDevMode = false;  // the development server of KZARequestHelper
    bool showQQLogin = false;
    // Configuration values kept only.
    std::optional<std::string> sinaWeiboSSOAppid, sinaWeiboWapAppid, sinaWeiboRedirectURI, QQSSOAppId, QQWapAppId,
        BaiduWapAppId, RenrenWapAppId, currentServer, appidType, wxAppId, wxAppSecret, wxTCode;
    // Hosts the web login screen while it shows.
    std::shared_ptr<UINavigationController> navigationController;
    std::function<void()> phoneFinishCallbackBlock;  // kept only
    LoginSuccess webLoginSuccess;                    // kept only
    LoginFail webLoginFail;                          // kept only
    int64_t skinType = 0;                            // 1 red, others plain
    std::optional<std::string> appid_sso, appid_wap;

    // Keeps both in memory, saves the client id to the keychain (the secret never), then sends
    // the statistics ping.
    void setClient_idClient_secret(int64_t clientId, const std::string& clientSecret);
    void setKazelLoginSkin(int64_t skin) { skinType = skin; }
    void useKazelPassportAppid(bool use) { appidType = use ? "0" : "1"; }
    // Shows the web login screen in a new navigation controller on the key window. On a good
    // result the caller's success runs first, then the account is saved to the keychain; a
    // failure is passed on unchanged.
    void loginSuccessBlockLoginFailBlock(LoginSuccess success, LoginFail fail);
    // The signed logout with the stored account id and client id. Success: the caller's
    // callback, then the login type becomes 0 (the account leaves the keychain after it).
    void logoutWithSuccessBlockLogoutFailBlock(LogoutSuccess success, LoginFail fail);
    void saveKzidAndUserInfo(const std::string& kzid, const std::shared_ptr<KZAUserInfo>& userInfo);
    std::optional<std::string> getKzid() const;
    // Always a record (fields absent when nothing is stored).
    std::shared_ptr<KZAUserInfo> getUserInfo() const;
    // Does nothing; neither callback is called.
    void registSuccessBlockFailBlock(const std::string& phone, std::function<void()> success,
                                     std::function<void()> fail) {}
    void showLoginView();
    void hideLoginView();
    void setLoginType(int64_t type);
    std::string getCurrentLoginType() const;
    std::string getCurrentVersion();
    // The statistics ping: GET "s.gif" with "cinfo" = op=<carrier>&pm=<model>&SdkVersion=<v>
    // &Resolution=<w>*<h>&platform=iOS&platform=<system version>&uuid=<device uuid>. Its
    // outcome is ignored.
    void collectClientAppData();
    std::string clientDataText();

    // Forgets everything but the keychain (tests).
    static void resetForTesting();
};
