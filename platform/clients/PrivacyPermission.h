#pragma once
// One privacy permission of the device (location, camera, photo albums): its state in the
// system settings and what the user answers when the system asks. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace yv {

class PrivacyPermission {
public:
    // The platform's values: not determined 0, restricted 1, denied 2, authorized 3.
    enum class Status { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

    explicit PrivacyPermission(Status status = Status::NotDetermined) : status_(status) {}
    PrivacyPermission(const PrivacyPermission&) = delete;
    // Takes the other's settings, state and observer (a reset to the configuration's defaults).
    // Answers either of them still owed are dropped: their callbacks never run.
    PrivacyPermission& operator=(PrivacyPermission&& other) noexcept;

    Status status() const { return status_; }
    // The user changed the setting; tells the change observer when the state differs.
    void setStatus(Status status);
    bool isDenied() const { return status_ == Status::Denied; }

    // What the user answers the system's question while the state is not determined, and how
    // many seconds the answer takes.
    bool answerWhenAsked = true;
    double answerDelay = 0;
    // How many times the system asked the user.
    int promptsShown() const { return prompts_; }

    // Asks the user when the state is not determined (one question however often it is asked
    // meanwhile); `done` hears the resulting state on the main queue, later, in every case.
    void request(std::function<void(Status)> done = {});
    // Told of every change of the state (the owner's delegates hear it through this).
    std::function<void(Status)> changed;

    // "notDetermined", "restricted", "denied", "authorized" (case ignored); anything else gives
    // the fallback.
    static Status parse(const std::string& text, Status fallback = Status::NotDetermined);

private:
    static std::shared_ptr<PrivacyPermission> anchorFor(PrivacyPermission* permission);
    // The system's question is answered.
    void answer();

    Status status_;
    int prompts_ = 0;
    bool asking_ = false;
    std::vector<std::function<void(Status)>> waiting_;
    // What the delayed answers are bound to (yv::weakBind): it goes with this object, and a
    // permission assigned over this one gets a new one, so no answer reaches a permission that is
    // gone or replaced. Points at this object; owns nothing of it.
    std::shared_ptr<PrivacyPermission> anchor_ = anchorFor(this);
};

}  // namespace yv
