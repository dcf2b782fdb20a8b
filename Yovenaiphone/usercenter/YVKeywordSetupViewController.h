#pragma once
// The expertise keyword editor (at most 6 keywords), opened from the answer tab's filter with
// the user's current keywords in `keywords`.
//
// Least form: the titled page showing the keywords it was given; it edits nothing. Leaving it
// (the back arrow) posts "changedKeywords" and pops it — "updateKeyWordFinished" and
// "needUpdateUserInfo" follow only a change, which this form never makes. Its subsystem's screen
// replaces it (same name, same calls).
#include <string>
#include <vector>

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class YVKeywordSetupViewController : public YVPlaceholderViewController {
public:
    static constexpr const char* kChangedKeywordsNotification = "changedKeywords";

    YVKeywordSetupViewController();

    std::vector<std::string> keywords;

    void viewDidLoad() override;

protected:
    void back() override;
};
