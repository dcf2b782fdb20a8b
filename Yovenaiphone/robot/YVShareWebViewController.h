#pragma once
// A web page screen with a share button.
//
// Least form: the titled empty page keeping what its opener gave it; its subsystem's screen
// replaces it (same name, same calls).
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class YVShareWebViewController : public YVPlaceholderViewController {
public:
    YVShareWebViewController();

    std::string shareButtonInfo;
    void setShareButtonInfo(const std::string& value) { shareButtonInfo = value; }
    std::string url;
    void setUrl(const std::string& value) { url = value; }
    std::string pageTitleText;
    void setPageTitle(const std::string& value) { pageTitleText = value; }
};
