#pragma once
// least form, replaced by its screen
#include "platform/uikit/UIViewController.h"

class YVMyCollectViewController : public UIViewController {
public:
    YVMyCollectViewController() = default;
};
