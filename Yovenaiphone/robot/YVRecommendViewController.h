#pragma once
// The similar-questions list of the answer robot's question.
//
// Least form: the titled empty page keeping what its opener gave it; its subsystem's screen
// replaces it (same name, same calls).
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class YVRecommendViewController : public YVPlaceholderViewController {
public:
    YVRecommendViewController();

    std::optional<std::string> ridText;
    void setRid(const std::optional<std::string>& value) { ridText = value; }
    std::string queryString;
    void setQueryString(const std::string& value) { queryString = value; }
};
