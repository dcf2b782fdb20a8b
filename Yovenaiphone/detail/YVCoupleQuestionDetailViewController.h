#pragma once
// The single-answer question detail screen: one question with at most one of its answers.
// Opened from outside links over whatever the application shows (forJump: it is then the root
// of a navigation controller laid over the root screen, and its back arrow removes that overlay).
//
// Least form: the empty page titled "问题详情" with its back arrow and the entry properties the
// link opener sets; the question detail screens replace it.
#include <optional>
#include <string>

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class YVCoupleQuestionDetailViewController : public YVPlaceholderViewController {
public:
    YVCoupleQuestionDetailViewController();

    std::optional<std::string> questionID;
    std::optional<std::string> answerID;
    bool forJump = false;   // opened by an outside link, over the root screen
    bool forGuest = false;  // opened without a signed-in user

protected:
    // forJump: removes the navigation controller laid over the root screen; else pops.
    void back() override;
};
