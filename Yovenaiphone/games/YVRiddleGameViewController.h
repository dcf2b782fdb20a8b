#pragma once
// The lantern-riddle game's first screen, pushed by the highlights hub with the tab bar hidden:
// "出谜语" opens the riddle search, "猜谜语" the quiz's start menu, the close button goes back.
// It requests and observes nothing, and shows the same each time it comes back. Main thread.
#include <memory>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIViewController.h"

class YVRiddleGameViewController : public UIViewController {
public:
    static constexpr const char* kPageName = "YVRiddleGameViewController";

    std::shared_ptr<UIButton> closeButton;
    std::shared_ptr<UIButton> searchButton;
    std::shared_ptr<UIButton> playButton;

    void viewDidLoad() override;
    void searchButtonClicked(UIButton* sender);
    void playButtonClicked(UIButton* sender);
    void popSelf();
};
