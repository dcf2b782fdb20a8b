#pragma once
// The user centre, the root screen of tab 3 ("我的"), made with plain init by the root screen.
//
// Least form: the empty page titled "我的" that the user centre's own screen replaces.
#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class YVMyInfoViewController : public YVPlaceholderViewController {
public:
    YVMyInfoViewController();
};
