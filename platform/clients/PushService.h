#pragma once
// The push notification service stand-in.
//
// Registration: each registration for remote notifications is answered later, on the main
// queue, with this installation's device token (32 random bytes made once and kept in the
// sandbox) or with the scripted failure, or not at all. The user's notification switch comes
// from the configuration.
//
// Delivery: a notification that arrives while the application is active or inactive reaches
// its delegate at once; in the background it waits in the notification centre (its "aps"
// "badge" becomes the icon badge) until the user opens it, which brings the application to the
// foreground and hands it over while inactive. A notification opened while the application is
// not running launches it with the payload in the launch options. Main thread only.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

#include "platform/foundation/Badge.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/WeakBind.h"

namespace yv {

class PlatformClients;

// Held by a shared_ptr the process never lets go, so its delayed answers bind it weakly like
// every other object's.
class PushService : public std::enable_shared_from_this<PushService> {
public:
    static PushService& shared();

    enum class Answer { Token, Failure, Silence };
    Answer answer = Answer::Token;
    double answerDelay = 0.5;  // seconds from the registration to its answer
    NSError failure{"NSCocoaErrorDomain", 3000, "未找到应用程序的“aps-environment”的授权字符串"};

    // This installation's device token.
    std::vector<uint8_t> deviceToken();
    // Registrations answered so far (tests).
    int answered() const { return answered_; }

    // A notification arrives.
    void receive(const nlohmann::json& payload);
    // Notifications waiting in the notification centre, oldest first.
    const std::vector<nlohmann::json>& waiting() const { return waiting_; }
    // The user opens a waiting notification (by default the newest); false when there is none.
    bool open(std::optional<size_t> index = std::nullopt);
    // The user opens a notification while the application is not running: it launches.
    bool launchWithNotification(const nlohmann::json& payload);

    // A registration was asked for: the application's system of outside clients passes on what
    // the application asked.
    void registrationRequested(Badge<PlatformClients>);

    void resetForTesting();

private:
    PushService();
    // The user's notification switch, as the configuration sets it.
    void applyConfiguration();
    void answerRegistration();

    std::vector<nlohmann::json> waiting_;
    int answered_ = 0;
    CancelScope answers_;  // a reset drops the answers scheduled before
};

}  // namespace yv
