#pragma once
// The highlights hub, the root screen of tab 2 ("精彩"), made with plain init by the root screen.
//
// Least form: the empty page titled "精彩" that the highlights hub replaces, with the one
// operation the root screen calls.
#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class YVRemarkableViewController : public YVPlaceholderViewController {
public:
    YVRemarkableViewController();

    // Asked by the root screen for a "poemgame" link: brings the hub's navigation stack back to
    // the hub without animation and pushes the acrostic-poem writer on it, animated, with the
    // tab bar hidden.
    void gotoAcrosticViewControllerFromAppDelegate();
};
