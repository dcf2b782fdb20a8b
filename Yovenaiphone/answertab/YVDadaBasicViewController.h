#pragma once
// The answer tab's root screen, tab 1 ("答答"), made with plain init by the root screen.
//
// Least form: the empty page titled "答答" that the answer tab's own screen replaces.
#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class YVDadaBasicViewController : public YVPlaceholderViewController {
public:
    YVDadaBasicViewController();
};
