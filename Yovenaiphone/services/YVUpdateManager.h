#pragma once
// The update-alert policy: whether the service's newest version is later than the installed one
// ("CFBundleShortVersionString"), and whether an update alert may show now. An alert that was
// answered holds the next one back for kAlertInterval seconds ("updateLastDate" in the user
// defaults). The root screen asks at every message-count answer; the user centre and its settings
// read the same state. Main thread, apart from the first call of sharedManager.
#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"

class YVUpdateManager : public NSObject {
public:
    static constexpr double kAlertInterval = 172800.0;
    static constexpr const char* kUpdateLastDateKey = "updateLastDate";

    // The shared instance, made once (thread-safe).
    static std::shared_ptr<YVUpdateManager> sharedManager();
    // The application's page in the App Store ("itms-apps://itunes.apple.com/app/id" followed by
    // the configured App Store identifier).
    static std::string appStoreURL();

    // The last comparison found a later version on the server.
    bool bReadForUpdate = false;
    // An alert was let through and its mark is pending (until updateReset / updateShowFinish).
    bool bDone = false;

    // True when the installed version is present and lower than `version`; changes nothing.
    bool updateAvailable(const std::string& version) const;
    // The alert decision: sets bReadForUpdate from the comparison; with a later version answers
    // true (and sets bDone) unless an alert was answered less than kAlertInterval seconds ago.
    bool updateAvailableForAlert(const std::string& version);
    bool updateShowDone() const { return bDone; }
    void updateReset() { bDone = false; }
    void updateShowFinish() { bDone = false; }
    // Stores the present under "updateLastDate" and writes the user defaults.
    void cacheUpdateTime();
    void setUpdate(bool update) { bReadForUpdate = update; }

    // Both flags back to NO (tests).
    void resetForTesting();
};
