#pragma once
// The current campaign, as the root screen's message poll last saw it running: plain storage,
// read by the highlights tab and the campaign pages. The campaign's name is also the
// user-defaults key of its red point on the highlights tab. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSObject.h"

class YVActivityManager : public NSObject {
public:
    // The one instance of the process, made on first use.
    static std::shared_ptr<YVActivityManager> sharedManager();

    bool bActivity = false;                     // a campaign is running
    std::optional<std::string> activityPeriod;  // "MM.dd~MM.dd": start and close
    std::optional<std::string> activityName;    // set to the empty text at start-up
    std::optional<std::string> url;             // the campaign page's address

    // Everything back to unset (tests).
    void resetForTesting();
};
