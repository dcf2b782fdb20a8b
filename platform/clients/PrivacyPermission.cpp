/*
 * Keeps the state of one permission and answers requests for it later, on the main loop. A request
 * on a settled state posts that state; otherwise it joins the waiting list behind a single delayed
 * question, whose answer() sets the state, tells the observer and then runs the waiting callbacks.
 */
#include "platform/clients/PrivacyPermission.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"

namespace yv {

std::shared_ptr<PrivacyPermission> PrivacyPermission::anchorFor(PrivacyPermission* permission) {
    // Aliasing: the pointer is the permission, the life is a token of its own.
    return std::shared_ptr<PrivacyPermission>(std::make_shared<char>(), permission);
}

PrivacyPermission& PrivacyPermission::operator=(PrivacyPermission&& other) noexcept {
    answerWhenAsked = other.answerWhenAsked;
    answerDelay = other.answerDelay;
    changed = std::move(other.changed);
    status_ = other.status_;
    prompts_ = other.prompts_;
    // The question on its way is bound to the old anchor and will not be answered. Left true, this
    // flag would make request() wait for it forever.
    asking_ = false;
    waiting_.clear();
    anchor_ = anchorFor(this);
    return *this;
}

void PrivacyPermission::setStatus(Status status) {
    if (status == status_) return;
    status_ = status;
    if (changed) changed(status_);
}

void PrivacyPermission::request(std::function<void(Status)> done) {
    if (status_ != Status::NotDetermined) {
        // Settled: the answer still comes later, as the platform's did.
        RunLoop::main().post(weakBind(anchor_, [done = std::move(done)](PrivacyPermission& permission) {
            // Reads the state when the callback runs, so a change made after the request is what
            // gets reported.
            if (done) done(permission.status_);
        }));
        return;
    }
    if (done) waiting_.push_back(std::move(done));
    if (asking_) return;
    asking_ = true;
    ++prompts_;
    RunLoop::main().postDelayed(answerDelay, weakBind(anchor_, &PrivacyPermission::answer));
}

void PrivacyPermission::answer() {
    asking_ = false;
    setStatus(answerWhenAsked ? Status::Authorized : Status::Denied);
    // Taken out first, so a callback that makes the state undetermined and asks again joins a new
    // list, not the one being walked.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& w : waiting) w(status_);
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
