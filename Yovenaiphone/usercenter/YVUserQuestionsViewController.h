#pragma once
// least form, replaced by its screen
#include "platform/uikit/UIViewController.h"

class YVUserQuestionsViewController : public UIViewController {
public:
    YVUserQuestionsViewController() = default;
};
