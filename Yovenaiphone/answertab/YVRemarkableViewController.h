#pragma once
// The highlights hub, the root screen of tab 2 ("精彩"), made with plain init by the root screen.
//
// Least form: the page titled "精彩" that the highlights hub replaces, with the one operation
// the root screen calls and a plain list of the entries already built (kEntries), each a text
// row under the bar that pushes its screen with the tab bar hidden, as the hub does.
#include <memory>

class UIButton;

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class YVRemarkableViewController : public YVPlaceholderViewController {
public:
    struct Entry {
        const char* title;
        std::shared_ptr<UIViewController> (*make)();
        bool (*shown)() = nullptr;  // listed only while it answers true; always without
    };
    static const Entry kEntries[];

    YVRemarkableViewController();
    void viewDidLoad() override;

    // Asked by the root screen for a "poemgame" link: brings the hub's navigation stack back to
    // the hub without animation and pushes the acrostic-poem writer on it, animated, with the
    // tab bar hidden.
    void gotoAcrosticViewControllerFromAppDelegate();
    // Pushes the screen of kEntries[index], animated, with the tab bar hidden.
    void openEntry(size_t index);

private:
    void entryTapped(UIButton* sender);
};
