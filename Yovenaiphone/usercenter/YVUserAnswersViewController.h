#pragma once
// least form, replaced by its screen
#include "platform/uikit/UIViewController.h"

class YVUserAnswersViewController : public UIViewController {
public:
    YVUserAnswersViewController() = default;
};
