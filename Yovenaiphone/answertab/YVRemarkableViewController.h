#pragma once
// The highlights hub, the root screen of tab 2 ("精彩"), made with plain init by the root screen.
//
// Least form: the empty page titled "精彩" that the highlights hub replaces, with the one
// operation the root screen calls, and a plain column of the hub's rows whose screens exist
// (text, click name, the screen it pushes with the tab bar hidden). The banner carousel and the
// hub's own table come with the full hub.
#include <memory>

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class UIButton;

class YVRemarkableViewController : public YVPlaceholderViewController {
public:
    // One row: its text, its click name and the screen it opens.
    struct Entry {
        const char* text;
        const char* clickName;
        std::shared_ptr<UIViewController> (*make)();
    };
    static constexpr double kRowHeight = 44;

    YVRemarkableViewController();

    void viewDidLoad() override;
    // Asked by the root screen for a "poemgame" link: brings the hub's navigation stack back to
    // the hub without animation. (Opening the acrostic-poem page on it comes with that page.)
    void gotoAcrosticViewControllerFromAppDelegate();
    // Pushes the row's screen, animated, hiding the tab bar, and records the click on
    // "DailyViewController".
    void openEntry(UIButton* row);
};
