#pragma once
// The highlights hub, the root screen of tab 2 ("精彩"), made with plain init by the root screen.
//
// Least form: the empty page titled "精彩" that the highlights hub replaces, with the one
// operation the root screen calls and a column of the hub's entries built so far (kEntries in
// the source), each pushing its screen, animated, with the tab bar hidden.
#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class UIButton;

class YVRemarkableViewController : public YVPlaceholderViewController {
public:
    YVRemarkableViewController();

    void viewDidLoad() override;
    // Asked by the root screen for a "poemgame" link: brings the hub's navigation stack back to
    // the hub without animation. (Opening the acrostic-poem page on it comes with that page.)
    void gotoAcrosticViewControllerFromAppDelegate();

private:
    void entryTapped(UIButton* button);
};
