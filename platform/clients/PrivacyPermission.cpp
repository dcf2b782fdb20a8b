#include "platform/clients/PrivacyPermission.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/RunLoop.h"

namespace yv {

void PrivacyPermission::setStatus(Status status) {
    if (status == status_) return;
    status_ = status;
    if (changed) changed(status_);
}

void PrivacyPermission::request(std::function<void(Status)> done) {
    if (status_ != Status::NotDetermined) {
        // Settled: the answer still comes later, as the platform's did.
        RunLoop::main().post([this, done = std::move(done)] {
            if (done) done(status_);
        });
        return;
    }
    if (done) waiting_.push_back(std::move(done));
    if (asking_) return;
    asking_ = true;
    ++prompts_;
    // The permission lives as long as its owner, a process-wide service: capturing `this` is safe
    // while the service is not reset, and a reset drops the run loop's queue as well.
    RunLoop::main().postDelayed(answerDelay, [this] {
        asking_ = false;
        setStatus(answerWhenAsked ? Status::Authorized : Status::Denied);
        auto waiting = std::move(waiting_);
        waiting_.clear();
        for (auto& w : waiting) w(status_);
    });
}

PrivacyPermission::Status PrivacyPermission::parse(const std::string& text, Status fallback) {
    std::string t = text;
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    if (t == "notdetermined") return Status::NotDetermined;
    if (t == "restricted") return Status::Restricted;
    if (t == "denied") return Status::Denied;
    if (t == "authorized") return Status::Authorized;
    return fallback;
}

}  // namespace yv
