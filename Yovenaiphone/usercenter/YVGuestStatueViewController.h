#pragma once
// Another user's page.
//
// Least form: the titled empty page keeping what its opener gave it; its subsystem's screen
// replaces it (same name, same calls).
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class YVGuestStatueViewController : public YVPlaceholderViewController {
public:
    YVGuestStatueViewController();

    std::string userIDStr;
    void setUserIDStr(const std::string& value) { userIDStr = value; }
};
