/*
 * Decides whether to ask for a rating and turns the answer into the next waiting period.
 * registerFeedback reads the stored start time and answer type, and the alert's button callback
 * rewrites both, so the two methods meet through the user defaults.
 */
#include "Yovenaiphone/services/YVFeedbackManager.h"

#include "Yovenaiphone/services/YVUpdateManager.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"

namespace {
constexpr const char* kRegisteredKey = "feedbackRegistered";
constexpr const char* kRegisterTimeKey = "feedbackRegisterTime";
constexpr const char* kFeedTypeKey = "feedType";
}  // namespace

std::shared_ptr<YVFeedbackManager> YVFeedbackManager::shareManager() {
    static auto instance = std::make_shared<YVFeedbackManager>();  // thread-safe static initialisation
    return instance;
}

// In days: 10,000 (about 27 years) after going to rate, 14 after a reminder, 30 after declining
// and 1 for other values.
double YVFeedbackManager::waitingPeriod(int64_t feedType) {
    switch (feedType) {
        case kWentToRate:
            return 864000000.0;
        case kRemindLater:
            return 1209600.0;
        case kDeclined:
            return 2592000.0;
        default:
            return 86400.0;
    }
}

void YVFeedbackManager::registerFeedback() {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    if (!defaults.boolForKey(kRegisteredKey)) {
        defaults.setBool(true, kRegisteredKey);
        defaults.setDate(NSDateNow(), kRegisterTimeKey);
        defaults.synchronize();
    }
    const double period = waitingPeriod(defaults.integerForKey(kFeedTypeKey));
    const auto start = defaults.dateForKey(kRegisterTimeKey);
    // On the first run the start was stored a moment ago, so elapsed is near 0 against 86400 and
    // no prompt shows. A clock set back gives a negative value and also stays silent.
    const double elapsed = NSDateSeconds(NSDateNow()) - (start ? NSDateSeconds(*start) : 0);
    if (elapsed < period) return;
    // The title order carries meaning: the callback takes the first other button as going to rate,
    // so swapping the two would record the wrong answer.
    auto alert = std::make_shared<UIAlertView>(
        "给悠维评价", "如果你喜欢悠维，愿意花一分钟时间在APP Store帮我们评分吗？非常感谢你的支持",
        self<YVFeedbackManager>(), "不了,谢谢", std::vector<std::string>{"去评价", "下次提醒我"});
    alert->show();
}

void YVFeedbackManager::alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setDate(NSDateNow(), kRegisterTimeKey);
    // A null alert view matches neither test and counts as remind me later.
    if (alertView && buttonIndex == alertView->cancelButtonIndex()) {
        defaults.setInteger(kDeclined, kFeedTypeKey);
    } else if (alertView && buttonIndex == alertView->firstOtherButtonIndex()) {
        defaults.setInteger(kWentToRate, kFeedTypeKey);
        UIApplication::sharedApplication()->openURL(YVUpdateManager::appStoreURL());
    } else {
        defaults.setInteger(kRemindLater, kFeedTypeKey);
    }
    defaults.synchronize();
}
