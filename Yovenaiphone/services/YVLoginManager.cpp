/*
 * Keeps the process's sign-in state and moves it between memory, the record file, the keychain,
 * user defaults and the session cookies. At start the stored login type picks a restore path. A
 * new login fills in the session pair, has the delegate fetch the user, and is finished when that
 * user is installed and saved. QQ client calls return a start code at once, and the outcome comes
 * later through the callbacks. Signing out has to empty the session values before it removes the
 * user, because the save that follows decides by the ticket whether a full record or an empty file
 * is written.
 */
#include "Yovenaiphone/services/YVLoginManager.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>

#include "TMCommon/TMHelpers/TMLog.h"
#include "TMCommon/TMSerialization/TMXMLSerializer.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/YVCookieManager.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVExchangeTicketContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/services/YVLoginHooks.h"
#include "Yovenaiphone/services/YVLoginInfoObject.h"
#include "Yovenaiphone/services/YVLoginManagerDelegate.h"
#include "Yovenaiphone/services/YVPushManager.h"
#include "Yovenaiphone/services/YVSearchHistory.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/DamagedFiles.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/NSURLCache.h"
#include "platform/uikit/UIAlertView.h"

namespace {
constexpr double kNoLatestTimeAge = 864000000;  // 10,000 days, in seconds
constexpr const char* kLoginFailedMessage = "登录失败";
constexpr const char* kPasswordRecoveryPath = "/cn2/findpsw/mobile_web_find_input_account";
constexpr const char* kPasswordRecoveryQuery = "lang=zh_cn&login_type=normal";

// Null stands for an unknown style. Both callers test for it, so such a style reads as the
// far-past fallback and is not written.
const char* latestDateKey(int64_t style) {
    if (style == 0) return YVLoginManager::kLatestDateKey;
    if (style == 1) return YVLoginManager::kNearlyDateKey;
    return nullptr;
}

void showAlert(const std::string& title, const std::string& message) {
    std::make_shared<UIAlertView>(title, message, nullptr, "确定")->show();
}

void loginToast(const std::string& message) { TMMessageCenter::defaultCenter()->sendMessage(message, true); }

void dismissCover() { YVLoadingCoverManager::defaultManager()->dismissLoading(); }

// What the usage log says of the QQ account a line is about ("%@" of no account).
std::string accountExtra(const std::optional<std::string>& account) {
    return "UserAccount:" + account.value_or("(null)");
}

// Absent and empty count as the same, so an empty ticket is saved as signed out.
bool isPresent(const std::optional<std::string>& text) { return text && !text->empty(); }
}  // namespace

// ---- the singleton -----------------------------------------------------------------------------

std::shared_ptr<YVLoginManager> YVLoginManager::sharedLoginManager() {
    // The one lock of the manager: the thread-safe initialisation of this static.
    static const std::shared_ptr<YVLoginManager> instance = [] {
        // The QQ client is set here and not in the constructor, so a manager made directly has
        // none; getLastUserAccount tests for that case.
        auto manager = std::make_shared<YVLoginManager>();
        manager->qqClient_ = std::make_shared<yv::QQLoginClient>(kQQClientVersion);
        // The closure holds the client and not the manager, so the session record can ask for the
        // last account without keeping a reference back to the manager.
        YVSession::current().setLastUserAccountSource({},
                                                      [client = manager->qqClient_] { return client->lastAccount(); });
        return manager;
    }();
    return instance;
}

YVLoginManager::YVLoginManager() = default;

YVLoginManager::~YVLoginManager() { TMLogWarn("Trying to dealloc Singleton object."); }

// Members such as uin, ticket and userObject are references into YVSession::current(), so this
// empties the shared session record too. The record file, the keychain items and user defaults
// stay as they are, and a later loginCheck would read them again.
void YVLoginManager::resetForTesting() {
    userObject.reset();
    uin.reset();
    ticket.reset();
    encodedUid.reset();
    openID.reset();
    loginType = kLoginTypeUnknown;
    deviceUUID.reset();
    systemVersion.reset();
    localizeModel.reset();
    iPhoneModel.reset();
    iPhoneName.reset();
    msgCount.reset();
    bOnPublicInfoPage = false;
    needShowPic = false;
    keyValid = false;
    isNew = false;
    isOnLogin = false;
    qqNumber.reset();
    delegate_.reset();
    YVSession::current().deviceToken.reset();
    serializer_.reset();
    damagedRecordReports_ = 0;
    qqClient_ = std::make_shared<yv::QQLoginClient>(kQQClientVersion);
}

void YVLoginManager::post(const char* name) const { NSNotificationCenter::defaultCenter().postNotificationName(name); }

// ---- start-up restore ----------------------------------------------------------------------------

void YVLoginManager::loginCheck() {
    auto cookies = YVCookieManager::share();
    // Values without a restore path, such as kLoginTypeUnknown (0) and kLoginTypeNone (4), reach
    // the default branch, which only posts "logout".
    switch (NSUserDefaults::standardUserDefaults().integerForKey(kLoginTypeKey)) {
        case kLoginTypeAccount:
            loadLoginInfo();
            loginType = kLoginTypeAccount;
            // Both halves of the session pair are needed. The cookies are built before the
            // delegate is asked for the user, so that its request can go out with the session.
            if (uin && ticket) {
                cookies->buildCookie();
                setupUserInfoWith();
            }
            return;
        case kLoginTypeWeChat:
            loadLoginInfo();
            loginType = kLoginTypeWeChat;
            // A WeChat restore also asks for the union id, which the account restore does without.
            if (uin && ticket && openID) {
                cookies->buildCookie();
                setupUserInfoWith();
            }
            return;
        case kLoginTypeQQ: {
            loginType = kLoginTypeQQ;
            // Cleared first because qqLoginFailed reads it: only a restore that got as far as
            // posting "login" may post it again after a network failure.
            keyValid = false;
            const std::string account = qqClient_->lastAccount().value_or("");
            const uint32_t appId = qqLoginAppId();
            if (qqClient_->needsPassword(account, appId)) {
                post(kLogoutNotification);
                return;
            }
            // A valid local signature starts an exchange in the background. Without one, the
            // stored session can still be used if the cookies and a user record are there.
            if (qqClient_->hasValidSignature(account, appId, kQQSignatureType)) {
                const int32_t started =
                    qqClient_->exchangeSignature(account, appId, kQQPasswordSigBitmap, self<YVLoginManager>());
                // kResultOK here says only that the exchange has started. The cookies are tested
                // as well, because screens continue on the stored session until the answer comes.
                if (started == yv::QQLoginClient::kResultOK && cookies->cookieAvailible()) {
                    // The client's answer comes later through the callbacks; screens may go on
                    // with the stored session meanwhile.
                    loadLoginInfo();
                    post(kLoginNotification);
                    keyValid = true;
                    return;
                }
            } else if (cookies->cookieAvailible()) {
                loadLoginInfo();
                if (userObject) {
                    post(kLoginNotification);
                    return;
                }
            }
            // Reached when the exchange did not start, the cookies are missing or the record holds
            // no user. An exchange that did start is abandoned here, before "logout" is posted.
            qqClient_->resetLogin();
            post(kLogoutNotification);
            return;
        }
        default:
            post(kLogoutNotification);
            return;
    }
}

// ---- completing a login, changing the user, signing out ------------------------------------------

void YVLoginManager::loginSuccess(const std::shared_ptr<YVExchangeTicketObject>& ticketRecord) {
    // A null record leaves the present pair alone. The cookies are then rebuilt from that pair if
    // it is complete, and the delegate is asked for the user in either case.
    if (ticketRecord) {
        uin = ticketRecord->uid;
        ticket = ticketRecord->secret;
        encodedUid = ticketRecord->encodedUid;
    }
    if (uin && ticket) YVCookieManager::share()->buildCookie();
    setupUserInfoWith();
}

void YVLoginManager::setupUserInfoWith() {
    // The delegate is held weakly, so if the screen is gone the request is dropped without an
    // error.
    if (auto d = delegate()) d->loginSuccessGetUserInfo();
}

// The old and new user select the case. User "7" to "7" is a refresh: no push bind, cache kept,
// isNew and isOnLogin untouched. "7" to "9" binds the device again and clears the cache. None to
// "9" binds and marks the login. "9" to none unbinds and deletes the cookies. None to none changes
// no user, but the login type and the record are still written.
void YVLoginManager::setLoginUserAndIsNewUser(std::shared_ptr<YVUserObject> user, bool isNewUser) {
    TMLogInfo("User login info setting:%s", user && user->dataID ? user->dataID->c_str() : "(null)");
    auto push = YVPushManager::sharedPushManager();
    bool userChanged = false;
    if (userObject && user) {
        // A refresh of the signed-in user's record. Another user in its place (no sign-out in
        // between) gets the device bound to them, with the new session they came with.
        userChanged = userObject->dataID != user->dataID;
        // The ids are compared before this line because the move leaves user empty. The bind comes
        // after it, so it runs with the new user in place.
        userObject = std::move(user);
        if (userChanged) push->bindUser(push->m_deviceToken);
    } else if (user) {
        userObject = std::move(user);
        isNew = isNewUser;
        push->bindUser(push->m_deviceToken);
        isOnLogin = true;
        userChanged = true;
    } else if (userObject) {
        isOnLogin = false;
        // Sent while the old user (and its session) is still in place, so the unbind is theirs.
        push->unBindUser(push->m_deviceToken);
        YVCookieManager::share()->deleteCookie();
        userObject.reset();
        isNew = isNewUser;
        userChanged = true;
    }
    // The URL cache is also the offline store of server answers: one user's messages, questions
    // and favourites must not be shown to the next.
    if (userChanged) NSURLCache::sharedURLCache()->removeAllCachedResponses();
    auto& defaults = NSUserDefaults::standardUserDefaults();
    // Takes whatever loginType holds now, so a caller has to set it first; loginOut sets
    // kLoginTypeNone before calling, and 4 is stored.
    defaults.setInteger(loginType, kLoginTypeKey);
    defaults.synchronize();
    saveLoginInfo();
}

void YVLoginManager::updateUserData(std::shared_ptr<YVUserObject> user) {
    setLoginUserAndIsNewUser(std::move(user), false);
}

void YVLoginManager::loginOut() {
    // Read before the QQ branch clears the account data, since both the usage log and
    // clearAccountData need it.
    const auto lastAccount = getLastUserAccount();
    YVStatisticsManager::actionExtra("logoutSuccess", accountExtra(lastAccount));
    switch (loginType) {
        case kLoginTypeWeChat:
            YVLoginHooks::shared().weixinLogOut();
            break;
        case kLoginTypeQQ:
            qqClient_->clearAccountData(lastAccount.value_or(""));
            qqClient_->resetLogin();
            break;
        case kLoginTypeAccount:
            YVLoginHooks::shared().kazelLogout();
            break;
        default:
            break;
    }
    // Set after the switch, which needs the old type to choose the right sign-out, and before the
    // user is removed, which stores this value in user defaults.
    loginType = kLoginTypeNone;
    msgCount.reset();
    openID.reset();
    uin.reset();
    encodedUid.reset();
    // Must be gone before setLoginUserAndIsNewUser runs. Its save then removes the keychain ticket
    // and empties the record file; with the ticket still here it would write a full record again.
    ticket.reset();
    clearOutsideCredential();
    setLoginUserAndIsNewUser(nullptr, true);
    emptyCacheDefaults();
    // Posted last, so observers find the session, the record and the caches already cleared.
    NSNotificationCenter::defaultCenter().postNotificationName(kLogoutNotification, nullptr,
                                                               {{"bClickLogOut", "true"}});
}

// ---- message times and per-user caches ------------------------------------------------------------

NSDate YVLoginManager::getLatestTime(int64_t style) const {
    // An unknown style, a missing value and a text that does not parse all fall through to the
    // same fallback below.
    if (const char* key = latestDateKey(style))
        if (auto text = NSUserDefaults::standardUserDefaults().stringForKey(key))
            if (auto date = YVDateFormatter::dateFromStr(*text)) return *date;
    // The age is a double in seconds, so it has to be cast to the clock's own duration before it
    // can be subtracted.
    return NSDateNow() - std::chrono::duration_cast<NSDate::duration>(std::chrono::duration<double>(kNoLatestTimeAge));
}

void YVLoginManager::cacheLatestDateStyle(NSDate date, int64_t style) {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    if (const char* key = latestDateKey(style)) defaults.setString(YVDateFormatter::stringFromDate(date), key);
    defaults.synchronize();
}

void YVLoginManager::emptyCacheDefaults() {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(kLatestDateKey);
    defaults.removeObjectForKey(kNearlyDateKey);
    defaults.synchronize();
    // The search history owns its file and its format; emptying goes through it.
    YVSearchHistory::write({});
}

// ---- the record ----------------------------------------------------------------------------------

std::string YVLoginManager::loginInfoFileName() const { return yv::Sandbox::documents() + "/" + kLoginInfoFileName; }

std::shared_ptr<TMXMLSerializer> YVLoginManager::recordSerializer() {
    // Made on first use rather than with the manager: the user record's type is found through
    // the model registry, which must be filled first.
    if (!serializer_) {
        YVRegisterAllModels();
        serializer_ = TMXMLSerializer::createWithRootObjectClass(YVLoginInfoObject::classInfo());
    }
    return serializer_;
}

// Makes the keychain match memory. Removing the item when there is no ticket matters, because
// loadLoginInfo would otherwise pick up the old one at the next restore.
void YVLoginManager::storeTicket() {
    if (isPresent(ticket))
        yv::Keychain::setPassword(kKeychainService, kTicketAccount, *ticket);
    else
        yv::Keychain::remove(kKeychainService, kTicketAccount);
}

void YVLoginManager::saveLoginInfo() {
    const std::string path = loginInfoFileName();
    // The keychain is written before the file. When an older record with its ticket inside is
    // converted, the ticket is thus stored in its new place before the file that held it is
    // replaced.
    storeTicket();
    if (!isPresent(ticket)) {
        // Zero bytes mean signed out, and loadLoginInfo takes an empty file the same way as a
        // missing one. Mode 0600 limits the file to its owner.
        yv::Files::writeAtomically(path, "", 0600);
        return;
    }
    // The token field is left unset on purpose: a value there would put the ticket back in the
    // file and make the next load convert the record again.
    YVLoginInfoObject record;
    record.openID = openID;
    record.deviceUUID = deviceUUID;
    record.deviceVersion = systemVersion;
    record.deviceModel = iPhoneModel;
    record.deviceLocalizeModel = localizeModel;
    record.deviceName = iPhoneName;
    record.deviceToken = YVSession::current().deviceToken;
    record.uin = uin;
    record.encodeUid = encodedUid;
    record.user = userObject;
    auto serializer = recordSerializer();
    if (!serializer) return;
    yv::Files::writeAtomically(path, serializer->serialize(record), 0600);
}

void YVLoginManager::loadLoginInfo() {
    const std::string path = loginInfoFileName();
    const auto bytes = yv::Files::read(path);
    isNew = false;
    // Clearing the ticket is enough to stop the account and WeChat restores, which need it beside
    // uin; the QQ restore without a valid signature tests userObject instead.
    if (!bytes || bytes->empty()) {
        userObject.reset();
        ticket.reset();
        return;
    }
    auto record = std::make_shared<YVLoginInfoObject>();
    auto serializer = recordSerializer();
    std::optional<NSError> error;
    // Read into a local record, so no member has changed yet if the parse stops halfway.
    if (serializer) error = serializer->deserializeIntoObject(*bytes, *record);
    if (!serializer || error) {
        // Half a record could pair one user's id with another's ticket: read nothing from it,
        // and put it aside so that it is reported once.
        ++damagedRecordReports_;
        TMLogWarn("The login record %s is damaged (%s); signed out.", path.c_str(),
                  error ? error->localizedDescription.c_str() : "no reader");
        // Each damaged record keeps a name of its own (".damaged", ".damaged-2", ...): a later one
        // never replaces an earlier copy.
        yv::DamagedFiles::setAside(path, "YVLoginManager", "not a login record");
        userObject.reset();
        ticket.reset();
        uin.reset();
        encodedUid.reset();
        openID.reset();
        return;
    }
    userObject = record->user;
    ticket = yv::Keychain::password(kKeychainService, kTicketAccount);
    // The keychain wins over the file: with "A" in the keychain and "B" in the record, "A" is kept
    // and "B" goes at the rewrite. That rewrite waits until the end of the method, because
    // saveLoginInfo builds the record from the members filled in below.
    const bool clearTicketInFile = isPresent(record->token);
    if (!ticket && clearTicketInFile) ticket = record->token;
    uin = record->uin;
    encodedUid = record->encodeUid;
    openID = record->openID;
    // The push token the platform gave in this run is newer than the stored one. The device
    // description is this run's (the statistics launch work), never the stored one.
    if (!YVSession::current().deviceToken) YVSession::current().deviceToken = record->deviceToken;
    // A record written with the ticket in it: the ticket moves to the keychain.
    if (clearTicketInFile) saveLoginInfo();
}

// ---- the pending outside credential ----------------------------------------------------------------

std::optional<std::string> YVLoginManager::qqSKEY() const {
    return yv::Keychain::password(kKeychainService, kQQSKEYAccount);
}

// The number and the SKEY are one credential and are dropped together, so half of an old one
// cannot be paired with half of a new one.
void YVLoginManager::clearOutsideCredential() {
    qqNumber.reset();
    yv::Keychain::remove(kKeychainService, kQQSKEYAccount);
}

// ---- QQ account sign-in ------------------------------------------------------------------------------

uint32_t YVLoginManager::qqLoginAppId() {
    const std::string& text = yv::AppConfig::shared().qqAppId;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // Gives 0 for anything but a whole number that fits 32 bits: "1234" gives 1234, "12ab" stops
    // at the "a" and gives 0, and "4294967296" is one above UINT32_MAX and gives 0.
    return text.empty() || (end && *end) || value > UINT32_MAX ? 0 : static_cast<uint32_t>(value);
}

// An id of 1234 gives "qqshare1234", while an unusable configured id gives "qqshare0".
std::string YVLoginManager::quickLoginScheme() { return "qqshare" + std::to_string(qqLoginAppId()); }

std::string YVLoginManager::passwordRecoveryURL() {
    return "https://" + yv::AppConfig::shared().qqPasswordRecoveryHost + kPasswordRecoveryPath + "?" +
           kPasswordRecoveryQuery;
}

std::optional<std::string> YVLoginManager::getLastUserAccount() const {
    return qqClient_ ? qqClient_->lastAccount() : std::nullopt;
}

// Serves both the codes returned when a call is started and the codes of a failed callback that
// brings no error message. A code without its own text gets the general failure message.
std::string YVLoginManager::messageForResultCode(int32_t code) {
    switch (code) {
        case 1:
            return "网络超时，请稍候重试";
        case 5:
            return "密码错误，请重新输入";
        case 6:
            return "出问题了";
        case 19:
            return "网络无连接，请检查网络";
        default:
            return kLoginFailedMessage;
    }
}

void YVLoginManager::doQQLoginWithAccountPwd(const std::string& account, const std::string& pwd) {
    auto me = self<YVLoginManager>();
    qqClient_->setDelegate(me);
    // Dropped before the attempt starts, so that if it fails no credential from an earlier login
    // is left pending.
    clearOutsideCredential();
    YVLoadingCoverManager::defaultManager()->showLoadingWithContent("请稍候…");
    const uint32_t appId = qqLoginAppId();
    // A password stored in the client takes precedence: pwd is passed on only when the client
    // holds none for this account.
    const int32_t started = qqClient_->hasStoredPassword(account)
                                ? qqClient_->loginWithPassword(account, appId, kQQPasswordSigBitmap, std::nullopt,
                                                               yv::QQLoginClient::kLoginFlagStoredPassword, me)
                                : qqClient_->loginWithPassword(account, appId, kQQPasswordSigBitmap, pwd,
                                                               yv::QQLoginClient::kLoginFlagPassword, me);
    // A call that did not start is reported here, and resetLogin takes down the cover raised
    // above. After a good start the cover stays until a callback dismisses it.
    if (started != yv::QQLoginClient::kResultOK) resetLogin(started);
}

bool YVLoginManager::doFastLoginBottonPress() {
    const std::string scheme = quickLoginScheme();
    // Both failures return false, but only a failed launch shows an alert; when quick login is not
    // available the caller gets no message.
    if (!qqClient_->canQuickLogin(scheme)) return false;
    if (qqClient_->quickLogin(qqLoginAppId(), kQQQuickLoginSubAppId, scheme)) return true;
    showAlert("快速登录失败", "快速登录失败，请输入密码登录！");
    return false;
}

void YVLoginManager::resolveQuickLoginResult(const std::string& url) {
    int32_t action = 0;
    uint64_t number = 0;
    const int32_t result = qqClient_->decodeQuickLoginResult(url, action, number);
    // Enough for the texts below in UTF-8. The longest is the failed quick login: 24 bytes of
    // Chinese text, "0x", up to 8 hex digits and the terminator make 35.
    char text[64];
    // The result counts only together with the login action. A cancel is accepted whatever the
    // result, and the later login branch is therefore reached only with a failed result.
    if (action == yv::QQLoginClient::kActionLogin && result == yv::QQLoginClient::kResultOK) {
        YVLoadingCoverManager::defaultManager()->showLoadingWithContent("登录中...");
        // The number from the URL is not yet a login. It is exchanged for signatures first, and
        // the outcome arrives in qqLoginSucceeded or qqLoginFailed.
        const int32_t started = qqClient_->exchangeSignature(std::to_string(number), qqLoginAppId(),
                                                             kQQQuickLoginSigBitmap, self<YVLoginManager>());
        if (started != yv::QQLoginClient::kResultOK) {
            dismissCover();
            std::snprintf(text, sizeof text, "换票失败: %d", started);
            showAlert("换票失败", text);
        }
    } else if (action == yv::QQLoginClient::kActionCancel) {
        // The user went back from the QQ application: nothing to say.
    } else if (action == yv::QQLoginClient::kActionLogin) {
        // The cast matches %x, which takes an unsigned value; a result of -1 shows as 0xffffffff.
        std::snprintf(text, sizeof text, "快速登录失败了：0x%x", static_cast<unsigned>(result));
        showAlert("注意了", text);
    } else {
        std::snprintf(text, sizeof text, "Action: %d", action);
        showAlert("未知动作", text);
    }
}

void YVLoginManager::checkPicCode(const std::string& code) {
    YVLoadingCoverManager::defaultManager()->showLoadingWithContent("请稍候…");
    const int32_t started = qqClient_->checkPictureCode(code, self<YVLoginManager>());
    // The cover stays up here, and the client's callback ends the wait.
    if (started == yv::QQLoginClient::kResultOK) return;
    resetLogin(started);
    if (auto d = delegate()) d->backTohome();
}

void YVLoginManager::refreshCodeImg() { qqClient_->refreshPictureCode(self<YVLoginManager>()); }

void YVLoginManager::resetLoginProcess() {
    // Cleared so that the first picture of the next attempt is not taken for a repeat.
    needShowPic = false;
    qqClient_->resetLogin();
}

void YVLoginManager::resetLogin(int32_t code) { failQQLogin(messageForResultCode(code)); }

// The common end of a failed QQ attempt. It touches neither loginType nor the session pair, so a
// user who was already signed in stays signed in.
void YVLoginManager::failQQLogin(const std::string& message) {
    needShowPic = false;
    dismissCover();
    loginToast(message);
}

void YVLoginManager::forgetPwd() {
    if (auto d = delegate()) d->getPwdByURL(passwordRecoveryURL());
}

void YVLoginManager::needInputPasswordWithTips(const std::string&, const std::string&) { needShowPic = false; }

void YVLoginManager::qqLoginSucceeded(const std::string&, const std::vector<yv::QQSignature>& signatures,
                                      const std::optional<yv::QQBasicInfo>& basicInfo) {
    YVStatisticsManager::actionExtra("loginsuccess", accountExtra(getLastUserAccount()));
    dismissCover();
    qqClient_->resetLogin();
    needShowPic = false;
    // Points into the signatures argument, so it is good only during this call; the bytes are
    // copied into the keychain below.
    const yv::QQSignature* skey = nullptr;
    for (const auto& s : signatures)
        if (s.name == "SKEY") {
            skey = &s;
            break;
        }
    // Without the QQ number and its SKEY there is nothing the service could take: a failure,
    // and the session in place (if any) stays as it is.
    if (!basicInfo || !skey || skey->data.empty()) {
        // Also removes a credential left from before, which a listener could otherwise exchange in
        // place of the one that failed.
        clearOutsideCredential();
        failQQLogin(kLoginFailedMessage);
        return;
    }
    // Changed in memory only. It reaches user defaults when setLoginUserAndIsNewUser runs, once
    // the credential has been exchanged.
    loginType = kLoginTypeQQ;
    qqNumber = std::to_string(basicInfo->uin);
    // Copied as a byte range, so a zero byte inside the key does not cut it short. It is stored
    // before the notification, because listeners read the credential through qqNumber and qqSKEY.
    yv::Keychain::setPassword(kKeychainService, kQQSKEYAccount, std::string(skey->data.begin(), skey->data.end()));
    post(kQQLoginServiceDidSuccessNotification);
}

void YVLoginManager::qqLoginFailed(const std::string&, int32_t resultCode,
                                   const std::optional<yv::QQErrorInfo>& errorInfo) {
    dismissCover();
    // A network failure says nothing against the stored session, so it gets its own toast and
    // leaves the session in place.
    if (resultCode == yv::QQLoginClient::kResultTimeout || resultCode == yv::QQLoginClient::kResultNoNetwork) {
        loginToast("网络不给力");
        // A start-up restore that already posted "login": waiting screens go on with the stored
        // session.
        if (keyValid) post(kLoginNotification);
        return;
    }
    if (errorInfo)
        loginToast(errorInfo->message);
    else
        resetLogin(resultCode);
    dismissCover();
    needShowPic = false;
}

// The old needShowPic goes to the delegate before it is set: the first picture of an attempt
// arrives with false and later ones with true, which lets the screen tell a repeat from a first
// request.
void YVLoginManager::qqLoginNeedsPicture(const std::string&, const std::vector<uint8_t>& picture, const std::string&) {
    // The waiting cover has to go first, since the user must now type the code.
    dismissCover();
    if (auto d = delegate()) d->loginWithPicCodeNeed(picture, needShowPic);
    needShowPic = true;
}
