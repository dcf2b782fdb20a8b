#pragma once
// least form, replaced by its screen
#include "platform/uikit/UIViewController.h"

class YVSetupViewController : public UIViewController {
public:
    YVSetupViewController() = default;
};
