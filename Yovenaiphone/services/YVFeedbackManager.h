#pragma once
// The rating prompt: at most once per launch, asks the user to rate the application in the App
// Store, when the waiting period since the schedule started (or since the last answer) is over.
// Its whole state lives in the user defaults:
//   "feedbackRegistered"    YES from the first run on
//   "feedbackRegisterTime"  start of the current waiting period (first run, then every answer)
//   "feedType"              the last answer: 8 declined, 2 went to rate, 4 remind me later
// Waiting periods by "feedType": 2 → 864,000,000 s, 4 → 1,209,600 s, 8 → 2,592,000 s, any other
// value (or none) → 86,400 s. Main thread.
#include <cstdint>
#include <memory>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/UIAlertView.h"

class YVFeedbackManager : public NSObject, public UIAlertViewDelegate {
public:
    static constexpr int64_t kDeclined = 8;
    static constexpr int64_t kWentToRate = 2;
    static constexpr int64_t kRemindLater = 4;

    // The shared instance, made once (thread-safe).
    static std::shared_ptr<YVFeedbackManager> shareManager();
    // Seconds to wait after an answer of that type.
    static double waitingPeriod(int64_t feedType);

    // Starts the schedule on the first run; shows the prompt when the waiting period is over
    // (exactly over counts). Called once per launch.
    void registerFeedback();
    // Records the answer: "不了,谢谢" (0) declined, "去评价" (1) opens the App Store page, any
    // other button remind me later; the waiting period starts again now.
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) override;
};
