#pragma once
// The WeChat and QQ glue of the application, one object for the process:
//
// - WeChat sign-in: asks the WeChat application for an authorization code, exchanges it at the
//   WeChat OAuth endpoint (AppConfig::wechatOAuthURL()) for an access token, a refresh token and
//   the user's open id, fetches the WeChat user information and announces the outcome to its
//   delegate and by notifications. States: 0 idle, 1 code asked of WeChat, 2 WeChat returned,
//   3 token request, 4 user-information request, 5 renewal request, 6 signed in. A login runs
//   0 (or 6) → 1 → 3 → 4 → 6 with options 9 (1 → 3 → 6 without option 8); every reported failure
//   ends in 0, a logout too; while 3, 4 or 5 a new login is refused.
// - Link sharing to a WeChat chat, WeChat moments, a QQ chat and QZone, with the share reports,
//   the QQ client's send errors and the share answers ("shareFinishNoti", "shareCancelNoti",
//   "noWXInstalledNoti").
// - Messages with which WeChat opens the application (a question link, the poem game).
// - The service's WeChat public account (jumpToBizProfle).
//
// Kept: the options of the last success, the open id, the expiry time, the scope and the user
// information in the user defaults ("kWeiXinLoginService…" keys); the access and refresh tokens
// in the keychain (service and account = "kWeiXinLoginServiceAccessToken" /
// "kWeiXinLoginServiceRefreshToken"), never in the user defaults. The app secret is read from
// AppConfig for each token request and kept nowhere.
//
// Checks: an authorization answer is taken only while a login waits for one, and only with
// error code 0 and the state sent with that login (random per attempt); otherwise the login
// fails with "request params error". A user-information answer must be for the open id of the
// token answer, a renewal for the signed-in open id. A login flow that fails leaves what is
// stored (the user defaults and both tokens) as it was before the attempt, unless WeChat refused
// the token answer, which signs the WeChat session out. A renewal that fails keeps the tokens;
// only WeChat's refusal drops them. A transport failure reports "network error" and returns to
// state 0.
//
// Main thread only (its URL answers, the clients' callbacks and its timers all arrive there).
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/clients/QQShareClient.h"
#include "platform/clients/WeChatClient.h"
#include "platform/foundation/JSONHolder.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIAlertView.h"

class HTTPRequestOperation;
class NSTimer;
class QLWeiXinLoginManager;

// Told of the sign-in's start, success, failure and logout; every operation is optional.
class QLWeiXinLoginManagerDelegate {
public:
    virtual ~QLWeiXinLoginManagerDelegate() = default;
    virtual void weiXinLogInStart(QLWeiXinLoginManager* service) {}
    virtual void weiXinLogInDidSuccess(QLWeiXinLoginManager* service) {}
    virtual void weiXinLogInDidFailError(QLWeiXinLoginManager* service, const NSError& error) {}
    virtual void weiXinLogInDidLogOut(QLWeiXinLoginManager* service) {}
};

class QLWeiXinLoginManager : public NSObject,
                             public yv::WeChatClientDelegate,
                             public yv::QQShareClientDelegate,
                             public UIAlertViewDelegate {
public:
    // Options (bits).
    static constexpr uint64_t kOptionUserInfoScope = 1;  // scope "snsapi_userinfo"
    static constexpr uint64_t kOptionFriendScope = 2;    // ",snsapi_friend" appended
    static constexpr uint64_t kOptionContactScope = 4;   // ",snsapi_contact" appended
    static constexpr uint64_t kOptionFetchUserInfo = 8;  // user information before success
    static constexpr uint64_t kApplicationOptions = 9;

    // States.
    static constexpr uint64_t kStateIdle = 0;
    static constexpr uint64_t kStateAuthorizing = 1;
    static constexpr uint64_t kStateReturned = 2;
    static constexpr uint64_t kStateTokenRequest = 3;
    static constexpr uint64_t kStateUserInfoRequest = 4;
    static constexpr uint64_t kStateRenewal = 5;
    static constexpr uint64_t kStateSignedIn = 6;

    // Notifications (no object).
    static constexpr const char* kStartNotification = "kWeiXinLoginServiceStartNotification";
    static constexpr const char* kDidSuccessNotification = "kWeiXinLoginServiceDidSuccessNotification";
    static constexpr const char* kDidFailNotification = "kWeiXinLoginServiceDidFailNotification";
    static constexpr const char* kDidLogOutNotification = "kWeiXinLoginServiceDidLogOutNotification";
    static constexpr const char* kShareFinishNotification = "shareFinishNoti";
    static constexpr const char* kShareCancelNotification = "shareCancelNoti";
    static constexpr const char* kNoWXInstalledNotification = "noWXInstalledNoti";

    // User-defaults keys; the two token keys name keychain items.
    static constexpr const char* kOptionsKey = "kWeiXinLoginServiceOptions";
    static constexpr const char* kOpenIDKey = "kWeiXinLoginServiceOpenID";
    static constexpr const char* kAccessTokenKey = "kWeiXinLoginServiceAccessToken";
    static constexpr const char* kExpireTimeKey = "kWeiXinLoginServiceExpireTime";
    static constexpr const char* kRefreshTokenKey = "kWeiXinLoginServiceRefreshToken";
    static constexpr const char* kScopeKey = "kWeiXinLoginServiceScope";
    static constexpr const char* kUserInfoKey = "kWeiXinLoginServiceUserInfo";

    // Failure texts, and the error handed to the delegate.
    static constexpr const char* kParamsError = "request params error";
    static constexpr const char* kResponseDataError = "request response data error";
    static constexpr const char* kUnknownError = "unknown error";
    static constexpr const char* kNetworkError = "network error";
    static constexpr const char* kErrorDomain = "WeiXinLoginService";
    static constexpr int64_t kErrorCode = -1000;

    // Sharing.
    static constexpr size_t kTitleLimit = 128;        // UTF-16 units
    static constexpr size_t kDescriptionLimit = 512;  // UTF-16 units
    static constexpr const char* kThumbImageName = "icon120x120.png";

    // The singleton: made on first use, restoring the stored state, then registering the
    // application's WeChat identifier with the WeChat client.
    static std::shared_ptr<QLWeiXinLoginManager> sharedInstance();
    // The singleton's state, 0 while there is none.
    static uint64_t getServiceState();
    // Drops the singleton (tests).
    static void resetForTesting();

    std::weak_ptr<QLWeiXinLoginManagerDelegate> delegate;
    uint64_t serviceOptions = 0;
    uint64_t serviceState = kStateIdle;

    // ---- sign-in ----
    void logIn(const std::shared_ptr<QLWeiXinLoginManagerDelegate>& delegate);
    // Ignored for options 0 or while a request is in flight (states 3 to 5). Without WeChat, or
    // with a WeChat too old, an alert offers to install or update it; otherwise the
    // authorization request goes to WeChat (state 1).
    void logInDelegate(uint64_t options, const std::shared_ptr<QLWeiXinLoginManagerDelegate>& delegate);
    // State 2, then the WeChat client's return-URL handling with this service as target.
    bool handleOpenURL(const std::string& url);
    // True when an open id and an access token are kept (reloaded from storage when missing).
    bool isLoggedIn();
    // Cancels the request and the renewal, forgets and removes what is stored (the options stay),
    // state 0; tells the delegate, then "kWeiXinLoginServiceDidLogOutNotification".
    void logOut();
    std::optional<std::string> getOpenID();
    std::optional<std::string> getAccessToken();
    std::optional<std::string> getRefreshToken();
    nlohmann::json getUserInfo();
    std::optional<std::string> getNickname();
    std::optional<std::string> getHeadImageURL();
    // The head image at a size (132, 96, 64, 46): a URL ending in "/0" ends in "/<size>" instead;
    // any other comes back unchanged.
    std::optional<std::string> headImageURLWithSize(int size);
    std::optional<std::string> generateCookieForAPI() { return std::nullopt; }

    // ---- renewal (offered; the application calls none of it) ----
    bool isExpired();
    bool isWillExpired();
    double expiredTimeInterval();
    void checkAccessToken();
    void refreshAccessTokenAtOnce();
    void tryToRefreshAccessToken();
    void tryToRefreshAccessTokenDelay();
    double retryDelay() const { return retryDelay_; }

    // ---- the three OAuth requests ----
    void requestForAccessToken(const std::optional<std::string>& code);
    void requestForUserInfoOpenID(const std::optional<std::string>& accessToken,
                                  const std::optional<std::string>& openID);
    void requestForRefreshAccessToken(const std::optional<std::string>& refreshToken);

    // ---- sharing ----
    void shareWeixinLinkWithTitleWithDescriptionWithWebUrl(const std::string& title, const std::string& description,
                                                           const std::string& url);
    void shareWeixinFCLinkWithTitleWithDescriptionWithWebUrl(const std::string& title, const std::string& description,
                                                             const std::string& url);
    void shareQQLinkWithTitleWithDescriptionWithWebUrl(const std::string& title, const std::string& description,
                                                       const std::string& url);
    void shareQQZoneLinkWithTitleWithDescriptionWithWebUrl(const std::string& title, const std::string& description,
                                                           const std::string& url);
    // The alert for a QQ send result code ("Error" with the table's message); nothing for 0 and
    // codes outside the table.
    void handleSendResult(int32_t code);
    // The share report: "report" with "type" = "share" and the subtype, always sent (never answered
    // from the URL cache); nobody reads the answer.
    void startStatisticProviderWithSubType(const std::string& subtype);
    // The message of a QQ send result code, or none.
    static std::optional<std::string> sendResultMessage(int32_t code);

    // ---- the public account ----
    // Opens the profile of the service's public account (AppConfig::wechatPublicAccount) in WeChat.
    void jumpToBizProfle();

    // ---- callbacks of the WeChat client and the QQ share client ----
    void onReq(const yv::WeChatBaseRequest& request) override;
    void onResp(const yv::WeChatBaseResponse& response) override;
    void onReq(const yv::QQBaseRequest& request) override {}
    void onResp(const yv::QQBaseResponse& response) override;

    // The install/update alert: button 1 opens WeChat's install address.
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) override;

    // The authorization state sent with the login in progress (empty when none waits).
    const std::string& pendingAuthorizationState() const { return pendingState_; }

    ~QLWeiXinLoginManager() override;

private:
    void restoreState();
    void sendRequest(const std::string& path, const std::string& query, uint64_t state);
    void connectionDidFinishLoading(const std::vector<uint8_t>& data);
    void connectionDidFailWithError(const NSError& error);
    void handleTokenAnswer(const nlohmann::json& answer);
    void handleUserInfoAnswer(const nlohmann::json& answer);
    void reportSuccess();
    void reportFailure(const std::string& text, const std::optional<nlohmann::json>& details);
    void cancelRequestAndTimers();
    void clearStoredTokens();

    // What a sign-in keeps: the user-defaults values and the two keychain tokens.
    struct StoredSignIn {
        std::optional<std::string> openID, expireTime, scope, accessToken, refreshToken;
        yv::JSONHolder userInfo;  // null: none stored
    };
    static StoredSignIn storedSignIn();
    // Puts back what was stored and forgets the values in memory, which are read again from there.
    void restoreStoredSignIn(const StoredSignIn& stored);
    void shareWeixin(const std::string& title, const std::string& description, const std::string& url, int scene,
                     const char* subtype);
    void shareQQ(const std::string& title, const std::string& description, const std::string& url, bool qzone);

    std::optional<std::vector<uint8_t>> receivedData_;
    std::shared_ptr<HTTPRequestOperation> currentConnection_;
    std::optional<std::string> openID_, accessToken_, refreshToken_;
    yv::JSONHolder userInfo_;
    std::shared_ptr<NSTimer> refreshTimer_;
    yv::CancelScope delayedRenewal_;
    std::string pendingState_;
    double retryDelay_ = 0;
    // What was stored when the login in progress started; none outside a login.
    std::optional<StoredSignIn> beforeLogin_;
};
