#pragma once
// The account library's screen with its back button and navigation-bar look. Going back posts
// "KZUSER_CANCEL" (no object).
#include "KazelPassport/KZAViewController.h"

inline constexpr const char* KZUSER_CANCEL = "KZUSER_CANCEL";

class KZABaseViewController : public KZAViewController {
public:
    void customViewDidLoad() override;
    UIStatusBarStyle preferredStatusBarStyle() const override;
    // Posts "KZUSER_CANCEL"; closes the hosting navigation controller when this screen is its
    // only one, else pops this screen.
    void baseBackAction();
};
