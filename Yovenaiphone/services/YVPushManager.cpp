/*
 * Sends the device's push operations to the service and settles each answer by the operation it
 * belongs to. Every request passes through start, which enters it in inFlight_ before sending, and
 * both delegate callbacks end in finished, which looks the sender up there and removes it.
 * Operations can therefore overlap; provider and currentOperate only mirror the latest one and
 * decide nothing here. The stored "registered" flag and inFlight_ together keep setupRegister from
 * announcing twice.
 */
#include "Yovenaiphone/services/YVPushManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Yovenaiphone/data/YVCookieManager.h"
#include "Yovenaiphone/data/models/YVPushObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVPushProvider.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/clients/AudioServices.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/uikit/UIApplication.h"

namespace {
// Hands out the slot itself by reference, so that sharedPushManager can fill it and
// resetForTesting can empty it.
std::shared_ptr<YVPushManager>& pushInstance() {
    static std::shared_ptr<YVPushManager> instance;
    return instance;
}

// A switch of the settings screens: YES unless it was written as NO.
bool switchOn(const char* key) {
    // A missing key reads as false through boolForKey, so presence is tested first: never written
    // gives true, written as NO gives false.
    auto value = NSUserDefaults::standardUserDefaults().objectForKey(key);
    return !value || NSUserDefaults::standardUserDefaults().boolForKey(key);
}

bool isSessionCookie(const NSHTTPCookie& c) {
    return c.name == YVCookieManager::kUinCookieName || c.name == YVCookieManager::kSkeyCookieName;
}
}  // namespace

std::shared_ptr<YVPushManager> YVPushManager::sharedPushManager() {
    auto& instance = pushInstance();
    if (!instance) instance = std::make_shared<YVPushManager>();
    return instance;
}

void YVPushManager::resetForTesting() { pushInstance().reset(); }

YVPushManager::~YVPushManager() {
    if (soundID_) AudioServicesDisposeSystemSoundID(soundID_);
}

void YVPushManager::setupPush() {
    // Only the sound bit depends on the switch, and it is read at this moment, so a later change
    // of the switch reaches the system with the next setupPush.
    const uint32_t types = switchOn(kAlertSwitchKey) ? UIRemoteNotificationTypeBadge | UIRemoteNotificationTypeSound |
                                                           UIRemoteNotificationTypeAlert
                                                     : UIRemoteNotificationTypeBadge | UIRemoteNotificationTypeAlert;
    auto app = UIApplication::sharedApplication();
    // Below 8.0 one call both names the types and registers. From 8.0 on these are two calls: the
    // settings say how the user may be notified, and the registration asks for the token.
    if (yv::DeviceProfile::current().systemVersionNumber() < 8.0) {
        app->registerForRemoteNotificationTypes(types);
        return;
    }
    app->registerUserNotificationSettings(UIUserNotificationSettings::settingsForTypes(types));
    app->registerForRemoteNotifications();
}

void YVPushManager::setupRegister(const std::vector<uint8_t>& deviceToken) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(deviceToken.size() * 2);
    for (uint8_t b : deviceToken) {
        // High half first and always two digits a byte, so leading zeros survive: 0x0A becomes
        // "0a" and 0xF3 becomes "f3".
        text.push_back(kHex[b >> 4]);
        text.push_back(kHex[b & 15]);
    }
    // Both copies are stored before the early returns below, so the token is at hand even when no
    // announcement is needed.
    YVLoginManager::sharedLoginManager()->setDeviceToken(text);
    m_deviceToken = text;
    if (NSUserDefaults::standardUserDefaults().boolForKey(kTokenRegisteredKey)) return;
    // The flag is written only when the answer comes, so a second token delivery before that would
    // pass the test above and announce again.
    for (const auto& r : inFlight_)
        if (r.operate == YVPushProvider::kRegister) return;  // the announcement already runs
    registerDevice(text);
}

void YVPushManager::registerDevice(const OptionalText& token) {
    if (!token) return;
    start(YVPushProvider::kRegister, token);
    m_deviceToken = token;
}

void YVPushManager::resignDevice(const OptionalText& token) {
    start(YVPushProvider::kUnregister, token);
    // Cleared only after start: the parameter is a reference and may be m_deviceToken itself,
    // which would then reach the request empty.
    m_deviceToken.reset();
}

void YVPushManager::bindUser(const OptionalText& token) { start(YVPushProvider::kBind, token); }

void YVPushManager::unBindUser(const OptionalText& token) { start(YVPushProvider::kUnbind, token); }

void YVPushManager::start(int32_t operate, const OptionalText& token) {
    auto user = YVLoginManager::sharedLoginManager()->userObject;
    // Without a signed-in user the request is built with no user id. A null provider means nothing
    // is sent, and inFlight_, provider and currentOperate stay as they were.
    auto p = YVPushProvider::createWithUserIDOperateDeviceToken(user ? user->dataID : std::nullopt, operate, token);
    if (!p) return;
    Request r{p, operate, {}};
    // The cookies are recorded with their values now, because finished compares against them when
    // the storage may already hold others.
    if (operate == YVPushProvider::kUnbind) {
        for (const auto& c : NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies())
            if (isSessionCookie(c)) r.sessionCookies.push_back(c);
        // The request goes with the session it ends: the login manager deletes the cookies
        // right after asking for the unbind.
        p->sessionCookieHeader = NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookieHeaderForURL(p->URI());
    }
    // Entered before startRefresh, so that an answer delivered during that call still finds its
    // request; finished ignores senders it does not know.
    inFlight_.push_back(std::move(r));
    provider = p;
    currentOperate = operate;
    p->setDelegate(self<YVPushManager>());
    p->startRefresh();
}

void YVPushManager::modelDidFinishLoadWithResult(TMDataProvider* p, const std::shared_ptr<TMSerializable>& result) {
    // An answer of another type or without a result counts as refused, but it still goes to
    // finished so that its entry leaves inFlight_.
    auto answer = std::dynamic_pointer_cast<YVPushObject>(result);
    finished(p, answer && answer->result && answer->result->status == 0);
}

void YVPushManager::modelDidFinishLoadWithError(TMDataProvider* p, const NSError&) { finished(p, false); }

void YVPushManager::finished(TMDataProvider* p, bool accepted) {
    // The sender is matched by address. A second callback for the same request finds no entry and
    // does nothing.
    auto it = std::find_if(inFlight_.begin(), inFlight_.end(), [p](const Request& r) { return r.provider.get() == p; });
    if (it == inFlight_.end()) return;
    // Moved out before the erase, so r keeps the provider behind p alive, and the operation and
    // cookies readable, until the end of the method.
    Request r = std::move(*it);
    inFlight_.erase(it);
    if (r.operate == YVPushProvider::kRegister && accepted) {
        auto& defaults = NSUserDefaults::standardUserDefaults();
        defaults.setBool(true, kTokenRegisteredKey);
        defaults.synchronize();
    }
    if (r.operate == YVPushProvider::kUnbind) {
        // Whether the service unbound the device or not, the session ends here; a cookie that
        // changed since belongs to a newer login.
        auto storage = NSHTTPCookieStorage::sharedHTTPCookieStorage();
        // Identity and value must both match. If the unbind began with the value "a" and a login
        // has since stored "b" under the same cookie, "b" stays; if "a" is still there, it goes.
        for (const auto& stored : storage->cookies())
            for (const auto& old : r.sessionCookies)
                if (stored.hasSameIdentityAs(old) && stored.value == old.value) storage->deleteCookie(stored);
    }
}

void YVPushManager::makeSoundAndVibrateSwitch() {
    if (UIApplication::sharedApplication()->applicationState() != UIApplicationState::Active) return;
    // Vibration has its own switch and comes before the sound test, so turning the sound off does
    // not silence it.
    if (switchOn(kVibrateSwitchKey)) AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
    if (!switchOn(kAlertSwitchKey)) return;
    // Zero stands for no sound. A failed creation puts it back to zero, so the next notification
    // tries again and the destructor has nothing to dispose of.
    if (!soundID_) {
        const std::string path = yv::Resources::pathFor(kSoundFileName);
        if (path.empty() || AudioServicesCreateSystemSoundID(path, &soundID_) != kAudioServicesNoError) soundID_ = 0;
    }
    if (soundID_) AudioServicesPlaySystemSound(soundID_);
}
