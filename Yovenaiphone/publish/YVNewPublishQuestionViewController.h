#pragma once
// The asking screen; the text given is put into its question box.
//
// Least form: the titled empty page keeping what its opener gave it; its subsystem's screen
// replaces it (same name, same calls).
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class YVNewPublishQuestionViewController : public YVPlaceholderViewController {
public:
    YVNewPublishQuestionViewController();

    std::string placeHolderString;
    void setPlaceHolderString(const std::string& value) { placeHolderString = value; }
};
