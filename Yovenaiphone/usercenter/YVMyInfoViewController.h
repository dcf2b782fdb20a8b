#pragma once
// The user centre, the root screen of tab 3 ("我的"), made with plain init by the root screen.
//
// Least form: the page titled "我的" that the user centre's own screen replaces, with a plain
// list of the entries already built (kEntries), each a text row under the bar that pushes its
// screen with the tab bar hidden, as the user centre does: the message box and the feedback form.
// An entry that needs an account (the message box) presents the login screen when nobody is
// signed in and opens once the "login" notification arrives.
#include <memory>
#include <optional>

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class UIButton;

class YVMyInfoViewController : public YVPlaceholderViewController {
public:
    struct Entry {
        const char* title;
        std::shared_ptr<UIViewController> (*make)();
        bool needsUser;
    };
    static const Entry kEntries[];

    YVMyInfoViewController();
    void viewDidLoad() override;

    // Pushes the screen of kEntries[index], animated, with the tab bar hidden.
    void openEntry(size_t index);

private:
    void entryTapped(UIButton* sender);
    void loggedIn();
    std::optional<size_t> pendingEntry_;
};
