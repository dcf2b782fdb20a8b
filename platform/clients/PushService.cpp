/*
 * Plays the push service in both directions. A registration goes from registrationRequested()
 * through a delayed answerRegistration() to the application, with a token kept in a sandbox file.
 * A notification goes from receive() either straight to the application or into the waiting list,
 * from which open() hands it over.
 */
#include "platform/clients/PushService.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Config.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SecureRandom.h"
#include "platform/uikit/UIApplication.h"

namespace yv {

namespace {
std::string tokenPath() { return Sandbox::library() + "/push-device-token"; }
}  // namespace

PushService& PushService::shared() {
    // Lives as long as the process.
    static auto* service = new std::shared_ptr<PushService>(new PushService());
    return **service;
}

PushService::PushService() { applyConfiguration(); }

void PushService::applyConfiguration() {
    UIApplication::sharedApplication()->setUserNotificationsAllowed(AppConfig::shared().notificationsAllowed);
}

void PushService::resetForTesting() {
    answer = Answer::Token;
    answerDelay = 0.5;
    failure = NSError("NSCocoaErrorDomain", 3000, "未找到应用程序的“aps-environment”的授权字符串");
    waiting_.clear();
    answered_ = 0;
    answers_.cancel();
    applyConfiguration();
}

// A stored token counts only if it is exactly 32 bytes long; otherwise a new one is made and
// written in its place. An empty result means that no random bytes were to be had, and
// answerRegistration() turns that into a failure.
std::vector<uint8_t> PushService::deviceToken() {
    if (auto stored = Files::read(tokenPath()); stored && stored->size() == 32)
        return std::vector<uint8_t>(stored->begin(), stored->end());
    std::vector<uint8_t> token(32);
    if (!SecureRandom::fill(token.data(), token.size())) return {};
    Files::writeAtomically(tokenPath(), std::string_view(reinterpret_cast<const char*>(token.data()), token.size()),
                           0600);
    return token;
}

void PushService::registrationRequested(Badge<PlatformClients>) {
    // Silence is looked at now, while the choice between token and failure is made when the answer
    // falls due.
    if (answer == Answer::Silence) return;
    RunLoop::main().postDelayed(answerDelay, answers_.bind(this, &PushService::answerRegistration));
}

void PushService::answerRegistration() {
    ++answered_;
    auto app = UIApplication::sharedApplication();
    if (answer == Answer::Failure) {
        app->failRemoteRegistration(failure);
        return;
    }
    const auto token = deviceToken();
    if (token.empty())
        app->failRemoteRegistration(NSError("NSCocoaErrorDomain", 3000, "no device token"));
    else
        app->deliverDeviceToken(token);
}

void PushService::receive(const nlohmann::json& payload) {
    auto app = UIApplication::sharedApplication();
    // Inactive counts as foreground here. The flag is false for an arrival and true in open(),
    // where the user chose the notification.
    if (app->applicationState() != UIApplicationState::Background) {
        app->simulateRemoteNotification(payload, false);
        return;
    }
    // With the user's switch off the system neither shows nor keeps it.
    if (!app->userNotificationsAllowed()) return;
    waiting_.push_back(payload);
    // Only an integer badge changes the icon: {"aps":{"badge":3}} sets 3, while a missing badge or
    // the text "3" leaves the number as it was. The notification is kept in either case.
    const auto aps = payload.is_object() ? payload.find("aps") : payload.end();
    if (payload.is_object() && aps != payload.end() && aps->is_object()) {
        const auto badge = aps->find("badge");
        if (badge != aps->end() && badge->is_number_integer())
            app->setApplicationIconBadgeNumber(badge->get<int64_t>());
    }
}

bool PushService::open(std::optional<size_t> index) {
    if (waiting_.empty()) return false;
    // With three waiting, no index opens number 2, the newest, and an index of 3 is refused.
    const size_t i = index.value_or(waiting_.size() - 1);
    if (i >= waiting_.size()) return false;
    // Copied because erasing destroys the element. It leaves the list before delivery, so a
    // delegate that looks at waiting() no longer finds it.
    const nlohmann::json payload = waiting_[i];
    waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
    UIApplication::sharedApplication()->simulateRemoteNotification(payload, true);
    return true;
}

bool PushService::launchWithNotification(const nlohmann::json& payload) {
    return UIApplication::sharedApplication()->simulateLaunch(
        nlohmann::json{{UIApplicationLaunchOptionsRemoteNotificationKey, payload}});
}

}  // namespace yv
