/*
 * Runs the WeChat sign-in from start to log-out and sends share requests to WeChat and QQ. A login
 * asks the WeChat app for a code, trades it for tokens, may fetch the user's information, and ends
 * in reportSuccess or reportFailure, which tell the delegate first and then post a notification.
 * serviceState says which step is running and decides how an answer is read, while
 * currentConnection_ marks the one request whose answer counts. Tokens live in the keychain, the
 * other values in the user defaults, and the members cache both. A snapshot taken before a login
 * lets a failed one be undone.
 */
#include "Yovenaiphone/services/QLWeiXinLoginManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>

#include "TMCommon/TMUtility/NSObjectValidString.h"
#include "Yovenaiphone/data/YVStatisticsProvider.h"
#include "Yovenaiphone/services/QLWeiXinAnswers.h"
#include "Yovenaiphone/services/YVLoginHooks.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SecureRandom.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/HTTPRequestOperationManager.h"
#include "platform/uikit/UIApplication.h"

namespace {
using Self = QLWeiXinLoginManager;

// The holder is allocated once and not deleted, so it outlives the static objects destroyed at
// exit; resetForTesting empties it instead.
std::shared_ptr<QLWeiXinLoginManager>& weiXinManagerSlot() {
    static auto* instance = new std::shared_ptr<QLWeiXinLoginManager>();
    return *instance;
}

// The sign-in's requests run on a queue of their own, apart from the application's providers.
const std::shared_ptr<HTTPRequestOperationManager>& requestManager() {
    static const auto manager = HTTPRequestOperationManager::manager();
    return manager;
}

std::set<int64_t> everyStatus() {
    std::set<int64_t> all;
    for (int64_t s = 100; s < 600; ++s) all.insert(s);
    return all;
}

using qlweixin::textMember;

// Gives 32 hex digits from 16 random bytes: each byte yields its high four bits, then its low
// four, so 0xa7 becomes "a7".
std::string randomState() {
    unsigned char raw[16];
    yv::SecureRandom::fill(raw, sizeof raw);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : raw) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

std::string escaped(const std::string& value) { return yv::Text::percentEscape(value); }

// A share link as the QQ share client takes it: every character an address cannot carry is
// percent-escaped in UTF-8 ("[", "]", spaces, Chinese text, a "%" that begins no escape), the
// address's own delimiters and escapes already made stay. A QQ chat link has its "#" escaped
// too; a QZone link keeps it as the fragment mark (QZone takes the link as it stands, escaped
// only so that it is an address at all).
std::string qqShareLinkEscaped(std::string_view url, bool keepFragmentMark) {
    const std::string_view leave = keepFragmentMark ? ":/?@!$&'()*+,;=#" : ":/?@!$&'()*+,;=";
    auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::string out;
    for (size_t i = 0; i < url.size(); ++i) {
        // An escape already made is copied whole: "%5B" stays, while "%zz" or a "%4" at the end
        // falls through and has its "%" escaped, giving "%25zz" and "%254".
        if (url[i] == '%' && i + 2 < url.size() && isHex(url[i + 1]) && isHex(url[i + 2])) {
            out.append(url.substr(i, 3));
            i += 2;
            continue;
        }
        out += yv::Text::percentEscape(url.substr(i, 1), leave);
    }
    return out;
}

double nowSeconds() { return NSDateSeconds(NSDateNow()); }

NSUserDefaults& defaults() { return NSUserDefaults::standardUserDefaults(); }

// The key stands for both names the keychain asks for; writes and removals must use the same pair
// or they would reach another item.
std::optional<std::string> keychainItem(const char* key) { return yv::Keychain::password(key, key); }

void postWeiXinNotification(const char* name, const nlohmann::json& userInfo = nullptr) {
    NSNotificationCenter::defaultCenter().postNotificationName(name, nullptr, userInfo);
}
}  // namespace

// ---- the singleton ---------------------------------------------------------------------------

std::shared_ptr<QLWeiXinLoginManager> QLWeiXinLoginManager::sharedInstance() {
    auto& instance = weiXinManagerSlot();
    if (!instance) {
        // The slot is filled before restoreState runs, so a call to sharedInstance during it finds
        // this instance and does not build a second.
        instance = std::make_shared<QLWeiXinLoginManager>();
        instance->restoreState();
        yv::WeChatClient::registerApp(yv::AppConfig::shared().wechatAppId);
    }
    return instance;
}

// Answers idle while no manager exists, rather than creating one and so restoring and registering
// as a side effect.
uint64_t QLWeiXinLoginManager::getServiceState() {
    return weiXinManagerSlot() ? weiXinManagerSlot()->serviceState : kStateIdle;
}

void QLWeiXinLoginManager::resetForTesting() {
    if (weiXinManagerSlot()) weiXinManagerSlot()->cancelRequestAndTimers();
    weiXinManagerSlot().reset();
}

QLWeiXinLoginManager::~QLWeiXinLoginManager() {
    if (currentConnection_) currentConnection_->cancel();
    if (refreshTimer_) refreshTimer_->invalidate();
}

// Rebuilds the state from storage when the manager is created. Only a stored openID together with
// an access token counts as signed in; otherwise the state stays idle.
void QLWeiXinLoginManager::restoreState() {
    serviceState = kStateIdle;
    // Tokens an older version kept in the user defaults move to the keychain.
    for (const char* key : {kAccessTokenKey, kRefreshTokenKey}) {
        if (auto old = defaults().stringForKey(key)) {
            // A token already in the keychain wins over the old copy, which is removed in both
            // cases.
            if (!keychainItem(key)) yv::Keychain::setPassword(key, key, *old);
            defaults().removeObjectForKey(key);
            defaults().synchronize();
        }
    }
    if (!isLoggedIn()) return;
    // The options of the last successful login are needed again by renewals, which look at them to
    // decide whether to fetch the user's information.
    serviceOptions = static_cast<uint64_t>(defaults().integerForKey(kOptionsKey));
    auto stored = defaults().dictionaryForKey(kUserInfoKey);
    userInfo_ = stored.value_or(nlohmann::json::object());
    serviceState = kStateSignedIn;
}

// ---- starting a login ------------------------------------------------------------------------

void QLWeiXinLoginManager::logIn(const std::shared_ptr<QLWeiXinLoginManagerDelegate>& d) {
    logInDelegate(kApplicationOptions, d);
}

void QLWeiXinLoginManager::logInDelegate(uint64_t options, const std::shared_ptr<QLWeiXinLoginManagerDelegate>& d) {
    if (options == 0) return;
    // A login is refused without notice while a request is in flight, and the earlier delegate
    // stays. Waiting for WeChat does not refuse: a user who came back without answering can start
    // again, and the new pendingState_ makes the old answer unusable.
    if (serviceState == kStateTokenRequest || serviceState == kStateUserInfoRequest || serviceState == kStateRenewal)
        return;
    delegate = d;
    auto me = self<QLWeiXinLoginManager>();
    if (!yv::WeChatClient::isWXAppInstalled() || !yv::WeChatClient::isWXAppSupportApi()) {
        const bool installed = yv::WeChatClient::isWXAppInstalled();
        auto alert = std::make_shared<UIAlertView>(
            YVLocalizedString("提示"),
            YVLocalizedString(installed ? "登录需要先更新微信客户端" : "登录需要先安装微信客户端"), me,
            YVLocalizedString("下次再说"),
            std::vector<std::string>{YVLocalizedString(installed ? "更新微信" : "安装微信")});
        alert->show();
        return;
    }
    serviceOptions = options;
    serviceState = kStateAuthorizing;
    retryDelay_ = 0;
    // Taken before the token answer can overwrite anything; reportFailure writes it back if this
    // login fails.
    beforeLogin_ = storedSignIn();
    yv::WeChatAuthRequest request;
    // The friend and contact scopes are only added on top of the user information scope; with
    // either bit alone the scope is not set here.
    if (options & kOptionUserInfoScope) {
        request.scope = "snsapi_userinfo";
        if (options & kOptionFriendScope) request.scope += ",snsapi_friend";
        if (options & kOptionContactScope) request.scope += ",snsapi_contact";
    }
    // A state of its own for each attempt, so that only WeChat's answer to this request is taken.
    pendingState_ = "login_for_" + yv::AppConfig::shared().wechatAppId + "_" + randomState();
    request.state = pendingState_;
    yv::WeChatClient::sendReq(request);
}

void QLWeiXinLoginManager::alertViewClickedButtonAtIndex(UIAlertView*, int64_t buttonIndex) {
    // Index 0 is the cancel button, 1 the single other one, which opens WeChat's install page.
    if (buttonIndex != 1) return;
    if (auto app = UIApplication::sharedApplication()) app->openURL(yv::WeChatClient::getWXAppInstallUrl());
}

bool QLWeiXinLoginManager::handleOpenURL(const std::string& url) {
    // Set before WeChat's client reads the address: should it deliver the answer within this call,
    // onResp moves the state on, and setting it afterwards would overwrite that.
    serviceState = kStateReturned;
    return yv::WeChatClient::handleOpenURL(url, self<QLWeiXinLoginManager>());
}

// ---- WeChat's answers and requests -------------------------------------------------------------

void QLWeiXinLoginManager::onResp(const yv::WeChatBaseResponse& response) {
    if (auto* auth = dynamic_cast<const yv::WeChatAuthResponse*>(&response)) {
        // Only the answer to the login that waits for one; a stray or replayed answer has no
        // attempt to end.
        if (pendingState_.empty()) return;
        // Compared before pendingState_ is cleared; clearing it then makes the attempt single use,
        // so the same answer arriving twice is ignored the second time.
        const bool expected = auth->errCode == yv::WXSuccess && auth->state == pendingState_;
        pendingState_.clear();
        // A refused or mismatched answer goes on without a code, so it ends in the usual failure
        // report instead of leaving the attempt open.
        requestForAccessToken(expected ? auth->code : std::nullopt);
        return;
    }
    if (dynamic_cast<const yv::WeChatMessageResponse*>(&response)) {
        postWeiXinNotification(response.errCode == yv::WXSuccess ? kShareFinishNotification : kShareCancelNotification);
        return;
    }
    serviceState = kStateIdle;
}

void QLWeiXinLoginManager::onResp(const yv::QQBaseResponse& response) {
    if (response.type != yv::QQShareClient::kResponseTypeShare) return;
    // QQ gives its result as text; "0" means the share was made and anything else counts as
    // cancelled. Both share clients post the same two notifications.
    postWeiXinNotification(response.result == "0" ? kShareFinishNotification : kShareCancelNotification);
}

void QLWeiXinLoginManager::onReq(const yv::WeChatBaseRequest& request) {
    const yv::WeChatMediaMessage* message = nullptr;
    if (auto show = dynamic_cast<const yv::WeChatShowMessageRequest*>(&request)) message = &show->message;
    if (auto launch = dynamic_cast<const yv::WeChatLaunchRequest*>(&request)) message = &launch->message;
    if (!message) return;
    const std::string& ext = message->messageExt;
    auto& hooks = YVLoginHooks::shared();
    // The action is matched by prefix, so parameters may follow it, and the question hook gets the
    // whole text to read them from. Unknown actions do nothing.
    if (ext.starts_with("action=poemgame"))
        hooks.jumpToIdiomGameViewController();
    else if (ext.starts_with("action=qudetail"))
        hooks.jumpQuestionDetailWithQstring(ext);
}

// ---- the OAuth requests ------------------------------------------------------------------------

void QLWeiXinLoginManager::requestForAccessToken(const std::optional<std::string>& code) {
    // The start is announced before the code is checked, so listeners see a start for a failure
    // reported here as well.
    if (auto d = delegate.lock()) d->weiXinLogInStart(this);
    postWeiXinNotification(kStartNotification);
    if (!isValidString(code)) {
        reportFailure(kParamsError, nlohmann::json{{"code", code.value_or("")}});
        return;
    }
    const auto& config = yv::AppConfig::shared();
    // The secret is read here and lives only in the request text.
    sendRequest("sns/oauth2/access_token",
                "appid=" + escaped(config.wechatAppId) + "&secret=" + escaped(config.wechatAppSecret) +
                    "&code=" + escaped(*code) + "&grant_type=authorization_code",
                kStateTokenRequest);
}

void QLWeiXinLoginManager::requestForUserInfoOpenID(const std::optional<std::string>& accessToken,
                                                    const std::optional<std::string>& openID) {
    if (!isValidString(accessToken) || !isValidString(openID)) {
        reportFailure(kParamsError,
                      nlohmann::json{{"accessToken", accessToken.value_or("")}, {"openID", openID.value_or("")}});
        return;
    }
    sendRequest("sns/userinfo", "access_token=" + escaped(*accessToken) + "&openid=" + escaped(*openID),
                kStateUserInfoRequest);
}

void QLWeiXinLoginManager::requestForRefreshAccessToken(const std::optional<std::string>& refreshToken) {
    // A renewal is no login: what it fails on leaves the session's tokens alone.
    beforeLogin_.reset();
    if (!isValidString(refreshToken)) {
        reportFailure(kParamsError, nlohmann::json{{"refreshToken", refreshToken.value_or("")}});
        return;
    }
    // The state passed here makes handleTokenAnswer insist on the same openID, which it does not
    // for a new login.
    sendRequest("sns/oauth2/refresh_token",
                "appid=" + escaped(yv::AppConfig::shared().wechatAppId) +
                    "&grant_type=refresh_token&refresh_token=" + escaped(*refreshToken),
                kStateRenewal);
}

void QLWeiXinLoginManager::sendRequest(const std::string& path, const std::string& query, uint64_t state) {
    // One request at a time: the earlier one is cancelled, and since currentConnection_ is
    // replaced below, an answer it may still deliver is dropped.
    if (currentConnection_) currentConnection_->cancel();
    serviceState = state;
    NSURLRequest request(yv::AppConfig::shared().wechatOAuthURL() + path + "?" + query, 5);
    request.cachePolicy = NSURLRequestCachePolicy::ReloadIgnoringLocalCacheData;
    request.setValueForHTTPHeaderField("text/html", "Content-Type");
    // Tokens and the secret travel in these addresses and answers: nothing is cached, and no
    // cookie of the application goes to the outside service.
    request.allowsURLCacheStorage = false;
    request.setHTTPShouldHandleCookies(false);
    auto operation = HTTPRequestOperation::operationWithRequest(std::move(request));
    // WeChat answers its errors as JSON whatever the status; the body decides.
    operation->setAcceptableStatusCodes(everyStatus());
    // Only the answer of the request in flight counts; a replaced or cancelled one is dropped.
    std::weak_ptr<HTTPRequestOperation> sent = operation;
    // The operation stores these blocks, so they refer back to it weakly; a strong pointer would
    // form a cycle.
    operation->setCompletionBlockWithSuccess(yv::weakBind(this,
                                                          [sent](Self& me, const auto&, std::vector<uint8_t>& body) {
                                                              auto op = sent.lock();
                                                              if (!op || op != me.currentConnection_) return;
                                                              me.receivedData_ = std::move(body);
                                                              me.connectionDidFinishLoading(*me.receivedData_);
                                                          }),
                                             yv::weakBind(this, [sent](Self& me, const auto&, const NSError& error) {
                                                 auto op = sent.lock();
                                                 if (op && op == me.currentConnection_)
                                                     me.connectionDidFailWithError(error);
                                             }));
    // Set before the operation is queued, because its blocks compare themselves with this pointer
    // and would drop an answer that came earlier.
    currentConnection_ = operation;
    receivedData_.emplace();
    requestManager()->enqueue(operation);
}

void QLWeiXinLoginManager::connectionDidFailWithError(const NSError&) {
    // Without this the attempt would stay in state 3, 4 or 5, where every new login is refused.
    reportFailure(kNetworkError, std::nullopt);
}

void QLWeiXinLoginManager::connectionDidFinishLoading(const std::vector<uint8_t>& data) {
    auto answer = qlweixin::parseAnswer(data);
    // The bytes do not say which request they answer, so the state set by sendRequest picks the
    // reader. Another state ends in a failure report.
    switch (serviceState) {
        case kStateTokenRequest:
        case kStateRenewal:
            handleTokenAnswer(answer);
            return;
        case kStateUserInfoRequest:
            handleUserInfoAnswer(answer);
            return;
        default:
            reportFailure(kUnknownError, nlohmann::json{{"response data", answer}});
    }
}

void QLWeiXinLoginManager::handleTokenAnswer(const nlohmann::json& answer) {
    // Bytes that are not JSON arrive here as null and count as a broken answer, not as a refusal,
    // so this path does not sign out.
    if (!answer.is_object()) {
        reportFailure(kResponseDataError, nlohmann::json{{"response data", answer}});
        return;
    }
    auto token = qlweixin::readTokenAnswer(answer);
    // A renewal must be for the account that is signed in.
    const bool sameAccount = token && (serviceState != kStateRenewal || token->openID == getOpenID());
    // Reached when a token member is missing, as in an error answer, or when a renewal names
    // another account. For a new login any openID is accepted.
    if (!sameAccount) {
        auto alert = std::make_shared<UIAlertView>(YVLocalizedString("提示"),
                                                   "微信登录已下线(" + qlweixin::errorMessage(answer) + ")，请重新登录",
                                                   nullptr, YVLocalizedString("确定"));
        alert->show();
        // Signing out comes before the report because it drops beforeLogin_; the other way round,
        // reportFailure would first restore the old tokens and the delegate would hear of the
        // failure while they were still stored.
        logOut();
        reportFailure(kResponseDataError, answer);
        return;
    }
    // From here the new tokens are stored even though the user information may still fail. After a
    // login reportFailure then puts the old values back; after a renewal there is no snapshot and
    // the new tokens stay.
    openID_ = token->openID;
    accessToken_ = token->accessToken;
    refreshToken_ = token->refreshToken;
    // The fraction is cut off first and the end time is kept as text: at 1000.8 seconds with 7200
    // to run, "8200" is stored, which storedExpiry reads back.
    const int64_t expiry = qlweixin::expiryTime(static_cast<int64_t>(std::trunc(nowSeconds())), token->expiresIn);
    auto& d = defaults();
    d.setObject(token->openID, kOpenIDKey);
    d.setObject(std::to_string(expiry), kExpireTimeKey);
    d.setObject(token->scope, kScopeKey);
    d.synchronize();
    yv::Keychain::setPassword(kAccessTokenKey, kAccessTokenKey, token->accessToken);
    yv::Keychain::setPassword(kRefreshTokenKey, kRefreshTokenKey, token->refreshToken);
    // A renewal passes here too, so it also fetches the information again when the login asked for
    // it.
    if (serviceOptions & kOptionFetchUserInfo)
        requestForUserInfoOpenID(accessToken_, openID_);
    else
        reportSuccess();
}

void QLWeiXinLoginManager::handleUserInfoAnswer(const nlohmann::json& answer) {
    if (!answer.is_object()) {
        reportFailure(kResponseDataError, nlohmann::json{{"response data", answer}});
        return;
    }
    // The information must be that of the account the token names.
    if (!qlweixin::userInfoFits(answer, openID_)) {
        reportFailure(kResponseDataError, answer);
        return;
    }
    userInfo_ = answer;
    defaults().setObject(answer, kUserInfoKey);
    defaults().synchronize();
    serviceState = kStateSignedIn;
    reportSuccess();
}

// ---- reporting -----------------------------------------------------------------------------------

void QLWeiXinLoginManager::reportSuccess() {
    currentConnection_.reset();
    retryDelay_ = 0;
    beforeLogin_.reset();
    // Keeps the manager alive while outside code runs, since a delegate or listener could release
    // the last other pointer to it.
    auto keep = self<QLWeiXinLoginManager>();
    if (auto d = delegate.lock()) d->weiXinLogInDidSuccess(this);
    // Entries stop at the first missing value, as a list of objects and keys ends at the first
    // absent object.
    nlohmann::json info = nlohmann::json::object();
    if (auto openID = getOpenID()) {
        info["kWeiXinLoginOpenID"] = *openID;
        if (auto access = getAccessToken()) {
            info["kWeiXinLoginAccessToken"] = *access;
            if (auto refresh = getRefreshToken()) {
                info["kWeiXinLoginRefreshToken"] = *refresh;
                if (auto user = getUserInfo(); !user.is_null()) info["kWeiXinLoginUserInfo"] = std::move(user);
            }
        }
    }
    postWeiXinNotification(kDidSuccessNotification, info);
    serviceState = kStateSignedIn;
    // Stored only after success, so restoreState finds the options that belong to the stored
    // tokens.
    defaults().setInteger(static_cast<int64_t>(serviceOptions), kOptionsKey);
    defaults().synchronize();
}

void QLWeiXinLoginManager::reportFailure(const std::string& text, const std::optional<nlohmann::json>& details) {
    // Ends the attempt: the stored sign-in is put back before anyone is told, so a delegate that
    // asks for tokens gets the earlier ones. The state turns idle only after the delegate and
    // listeners have run.
    currentConnection_.reset();
    receivedData_.reset();
    // A login that did not complete keeps nothing of its own: what was stored before it is
    // stored again (a refused token answer has signed out already, and nothing is pending then).
    if (beforeLogin_) {
        restoreStoredSignIn(*beforeLogin_);
        beforeLogin_.reset();
    }
    auto keep = self<QLWeiXinLoginManager>();
    nlohmann::json info = {{"NSLocalizedDescription", text}};
    if (details) info["info"] = *details;
    const NSError error(kErrorDomain, kErrorCode, text, info);
    if (auto d = delegate.lock()) d->weiXinLogInDidFailError(this, error);
    postWeiXinNotification(kDidFailNotification, info);
    serviceState = kStateIdle;
}

void QLWeiXinLoginManager::clearStoredTokens() {
    // Members and keychain are cleared together; with only the members gone, the next getter would
    // load the tokens again.
    accessToken_.reset();
    refreshToken_.reset();
    yv::Keychain::remove(kAccessTokenKey, kAccessTokenKey);
    yv::Keychain::remove(kRefreshTokenKey, kRefreshTokenKey);
}

QLWeiXinLoginManager::StoredSignIn QLWeiXinLoginManager::storedSignIn() {
    // Reads storage and not the members, as storage is what restoreStoredSignIn writes back. A
    // value absent here is absent again after a restore.
    auto& d = defaults();
    StoredSignIn stored;
    stored.openID = d.stringForKey(kOpenIDKey);
    stored.expireTime = d.stringForKey(kExpireTimeKey);
    stored.scope = d.stringForKey(kScopeKey);
    if (auto info = d.dictionaryForKey(kUserInfoKey)) stored.userInfo = *info;
    stored.accessToken = keychainItem(kAccessTokenKey);
    stored.refreshToken = keychainItem(kRefreshTokenKey);
    return stored;
}

void QLWeiXinLoginManager::restoreStoredSignIn(const StoredSignIn& stored) {
    auto& d = defaults();
    // An absent value removes the entry instead of skipping it; otherwise a first login that
    // failed would leave its own openID and tokens behind.
    auto put = [&d](const char* key, const std::optional<std::string>& value) {
        if (value)
            d.setObject(*value, key);
        else
            d.removeObjectForKey(key);
    };
    put(kOpenIDKey, stored.openID);
    put(kExpireTimeKey, stored.expireTime);
    put(kScopeKey, stored.scope);
    if (stored.userInfo->is_null())
        d.removeObjectForKey(kUserInfoKey);
    else
        d.setObject(*stored.userInfo, kUserInfoKey);
    d.synchronize();
    auto putToken = [](const char* key, const std::optional<std::string>& value) {
        if (value)
            yv::Keychain::setPassword(key, key, *value);
        else
            yv::Keychain::remove(key, key);
    };
    putToken(kAccessTokenKey, stored.accessToken);
    putToken(kRefreshTokenKey, stored.refreshToken);
    // The caches may hold the failed login's values; emptied, they are filled from the restored
    // storage by the next getter.
    openID_.reset();
    accessToken_.reset();
    refreshToken_.reset();
    userInfo_ = nullptr;
}

// ---- signed in, getters, logout -----------------------------------------------------------------

bool QLWeiXinLoginManager::isLoggedIn() {
    if (!openID_ || !accessToken_) {
        openID_ = defaults().stringForKey(kOpenIDKey);
        accessToken_ = keychainItem(kAccessTokenKey);
    }
    return isValidString(openID_) && isValidString(accessToken_);
}

std::optional<std::string> QLWeiXinLoginManager::getOpenID() {
    if (!openID_) openID_ = defaults().stringForKey(kOpenIDKey);
    return openID_;
}

std::optional<std::string> QLWeiXinLoginManager::getAccessToken() {
    if (!accessToken_) accessToken_ = keychainItem(kAccessTokenKey);
    return accessToken_;
}

std::optional<std::string> QLWeiXinLoginManager::getRefreshToken() {
    if (!refreshToken_) refreshToken_ = keychainItem(kRefreshTokenKey);
    return refreshToken_;
}

nlohmann::json QLWeiXinLoginManager::getUserInfo() {
    // Anything but an object counts as not loaded, which is why logOut and restoreStoredSignIn set
    // null to force a fresh read.
    if (!userInfo_->is_object()) {
        if (auto stored = defaults().dictionaryForKey(kUserInfoKey)) userInfo_ = *stored;
    }
    return userInfo_->is_object() ? userInfo_.json() : nlohmann::json();
}

std::optional<std::string> QLWeiXinLoginManager::getNickname() { return textMember(getUserInfo(), "nickname"); }

std::optional<std::string> QLWeiXinLoginManager::getHeadImageURL() { return textMember(getUserInfo(), "headimgurl"); }

std::optional<std::string> QLWeiXinLoginManager::headImageURLWithSize(int size) {
    auto url = getHeadImageURL();
    // A trailing "/0" has its 0 replaced and the slash kept: with 96, "/0" becomes "/96". An
    // address with another ending is returned as it is.
    if (url && url->ends_with("/0")) url = url->substr(0, url->size() - 1) + std::to_string(size);
    return url;
}

void QLWeiXinLoginManager::cancelRequestAndTimers() {
    // Dropping currentConnection_ after the cancel matters as well, because the blocks compare
    // against it and so ignore an answer already under way.
    if (currentConnection_) currentConnection_->cancel();
    currentConnection_.reset();
    receivedData_.reset();
    delayedRenewal_.cancel();
    if (refreshTimer_) refreshTimer_->invalidate();
    refreshTimer_.reset();
}

void QLWeiXinLoginManager::logOut() {
    auto keep = self<QLWeiXinLoginManager>();
    cancelRequestAndTimers();
    // With pendingState_ empty, an answer to a login begun before the log-out is ignored by
    // onResp.
    pendingState_.clear();
    beforeLogin_.reset();
    openID_.reset();
    userInfo_ = nullptr;
    clearStoredTokens();
    auto& d = defaults();
    for (const char* key : {kOpenIDKey, kExpireTimeKey, kScopeKey, kUserInfoKey}) d.removeObjectForKey(key);
    d.synchronize();
    // Set before the delegate is told, so the delegate can start a new login from its callback.
    serviceState = kStateIdle;
    if (auto del = delegate.lock()) del->weiXinLogInDidLogOut(this);
    postWeiXinNotification(kDidLogOutNotification);
}

// ---- renewal -----------------------------------------------------------------------------------

namespace {
std::optional<double> storedExpiry() {
    auto text = defaults().stringForKey(QLWeiXinLoginManager::kExpireTimeKey);
    // A missing time is kept apart from 0: isExpired and isWillExpired treat it as run out, and
    // expiredTimeInterval gives 0. Text without leading digits reads as 0, a time long past.
    if (!text || text->empty()) return std::nullopt;
    return static_cast<double>(std::strtoll(text->c_str(), nullptr, 10));
}
}  // namespace

bool QLWeiXinLoginManager::isExpired() {
    auto expiry = storedExpiry();
    return !expiry || nowSeconds() >= *expiry;
}

bool QLWeiXinLoginManager::isWillExpired() {
    auto expiry = storedExpiry();
    // Ten minutes ahead of the end: with an expiry of 8200 this turns true at 7600, isExpired at
    // 8200.
    return !expiry || nowSeconds() >= *expiry - 600;
}

double QLWeiXinLoginManager::expiredTimeInterval() {
    auto expiry = storedExpiry();
    return expiry ? std::max(0.0, *expiry - nowSeconds()) : 0.0;
}

// Called for its effect: isLoggedIn loads the openID and token into the members, and the answer is
// not needed.
void QLWeiXinLoginManager::checkAccessToken() { (void)isLoggedIn(); }

void QLWeiXinLoginManager::refreshAccessTokenAtOnce() {
    // Does not look at the expiry or the state; a request already in flight is cancelled by
    // sendRequest.
    auto refresh = keychainItem(kRefreshTokenKey);
    if (isLoggedIn() && isValidString(refresh)) requestForRefreshAccessToken(refresh);
}

void QLWeiXinLoginManager::tryToRefreshAccessToken() {
    // This path only goes on from the signed-in state, so a login or renewal in progress is not
    // disturbed.
    if (serviceState != kStateSignedIn) return;
    cancelRequestAndTimers();
    const double remaining = expiredTimeInterval();
    if (!isWillExpired() && remaining > 0) {
        // The timer comes back here at half the remaining time: with 7200 seconds left it fires
        // after 3600, then after 1800, 900 and 450, and with 450 seconds left, under the 600 of
        // isWillExpired, the token is renewed.
        refreshTimer_ = NSTimer::scheduledTimerWithTimeInterval(std::max(remaining / 2, 60.0), false,
                                                                yv::weakBind(this, &Self::tryToRefreshAccessToken));
        return;
    }
    auto refresh = keychainItem(kRefreshTokenKey);
    if (isValidString(refresh)) requestForRefreshAccessToken(refresh);
}

void QLWeiXinLoginManager::tryToRefreshAccessTokenDelay() {
    cancelRequestAndTimers();
    if (!isLoggedIn()) {
        serviceState = kStateIdle;
        return;
    }
    // Each call in a row waits ten seconds longer: 10, 20, then 30. The fourth reaches 40 and
    // gives up with a failure report; reportSuccess or a new login sets the count back to 0.
    retryDelay_ += 10;
    if (retryDelay_ <= 30) {
        // tryToRefreshAccessToken returns at once in other states, so this has to be set before it
        // runs.
        serviceState = kStateSignedIn;
        yv::RunLoop::main().postDelayed(std::max(retryDelay_, 10.0),
                                        delayedRenewal_.bind(this, &Self::tryToRefreshAccessToken));
        return;
    }
    // The tokens stay: a renewal that could not be made is no failed login.
    beforeLogin_.reset();
    reportFailure(kNetworkError, std::nullopt);
    // reportFailure leaves the state idle, but the tokens are still there, so the session is
    // marked signed in again.
    serviceState = kStateSignedIn;
}

// ---- sharing -----------------------------------------------------------------------------------

void QLWeiXinLoginManager::shareWeixinLinkWithTitleWithDescriptionWithWebUrl(const std::string& title,
                                                                             const std::string& description,
                                                                             const std::string& url) {
    shareWeixin(title, description, url, yv::WXSceneSession, "Weixin");
}

void QLWeiXinLoginManager::shareWeixinFCLinkWithTitleWithDescriptionWithWebUrl(const std::string& title,
                                                                               const std::string& description,
                                                                               const std::string& url) {
    shareWeixin(title, description, url, yv::WXSceneTimeline, "WeixinFC");
}

void QLWeiXinLoginManager::shareQQLinkWithTitleWithDescriptionWithWebUrl(const std::string& title,
                                                                         const std::string& description,
                                                                         const std::string& url) {
    shareQQ(title, description, url, false);
}

void QLWeiXinLoginManager::shareQQZoneLinkWithTitleWithDescriptionWithWebUrl(const std::string& title,
                                                                             const std::string& description,
                                                                             const std::string& url) {
    shareQQ(title, description, url, true);
}

void QLWeiXinLoginManager::shareWeixin(const std::string& title, const std::string& description, const std::string& url,
                                       int scene, const char* subtype) {
    if (!yv::WeChatClient::isWXAppInstalled()) {
        postWeiXinNotification(kNoWXInstalledNotification);
        return;
    }
    yv::WeChatMessageRequest request;
    // False marks the request as carrying a media message, here a web page, rather than plain
    // text.
    request.bText = false;
    // Cut at a character boundary: half a surrogate pair is no text.
    request.message.title = yv::Text::utf16Prefix(title, kTitleLimit);
    request.message.description = yv::Text::utf16Prefix(description, kDescriptionLimit);
    if (auto thumb = UIImage::imageNamed(kThumbImageName)) request.message.setThumbImage(*thumb);
    request.message.mediaObject = yv::WeChatWebpageObject{url};
    request.scene = scene;
    yv::WeChatClient::sendReq(request);
    // Counted when the request is handed to WeChat; whether the user completes the share arrives
    // later in onResp.
    startStatisticProviderWithSubType(subtype);
}

void QLWeiXinLoginManager::shareQQ(const std::string& title, const std::string& description, const std::string& url,
                                   bool qzone) {
    std::vector<uint8_t> preview;
    const std::string path = yv::Resources::pathFor(kThumbImageName);
    // The picture is optional: when it cannot be found or read, the preview stays empty and the
    // share goes out without one.
    if (!path.empty())
        if (auto bytes = yv::Files::read(path)) preview.assign(bytes->begin(), bytes->end());
    const std::string link = qqShareLinkEscaped(url, /*keepFragmentMark=*/qzone);
    yv::QQSendRequest request;
    request.message =
        std::make_shared<yv::QQNewsObject>(link, yv::Text::utf16Prefix(title, kTitleLimit),
                                           yv::Text::utf16Prefix(description, kDescriptionLimit), std::move(preview));
    const int32_t result = qzone ? yv::QQShareClient::sendToQZone(request) : yv::QQShareClient::sendToChat(request);
    handleSendResult(result);
    startStatisticProviderWithSubType(qzone ? "QQZone" : "QQ");
}

std::optional<std::string> QLWeiXinLoginManager::sendResultMessage(int32_t code) {
    switch (code) {
        case -1:
            return "发送失败";
        case 1:
            return "未安装手Q";
        case 2:
            return "API接口不支持";
        case 3:
        case 4:
        case 5:
            return "发送参数错误";
        case 6:
            return "App未注册";
        case 10000:
            return "空间分享不支持纯文本分享，请使用图文分享";
        case 10001:
            return "空间分享不支持纯图片分享，请使用图文分享";
        // Codes outside the list, 0 among them, have no text, and handleSendResult then stays
        // silent.
        default:
            return std::nullopt;
    }
}

void QLWeiXinLoginManager::handleSendResult(int32_t code) {
    auto message = sendResultMessage(code);
    if (!message) return;
    std::make_shared<UIAlertView>("Error", *message, nullptr, "取消")->show();
}

void QLWeiXinLoginManager::startStatisticProviderWithSubType(const std::string& subtype) {
    // Fire and forget: the request holds its provider until it ends. Always sent: a report the
    // URL cache answered would never reach the service, and every share after the first of its
    // kind would go uncounted.
    YVStatisticsProvider::createShareProviderWithSubType(subtype)->startRefresh();
}

// ---- the public account --------------------------------------------------------------------------

void QLWeiXinLoginManager::jumpToBizProfle() {
    // Hands WeChat the account name from the configuration and does not wait for or check a
    // result.
    yv::WeChatProfileRequest request;
    request.profileType = 0;
    request.username = yv::AppConfig::shared().wechatPublicAccount;
    yv::WeChatClient::sendReq(request);
}
