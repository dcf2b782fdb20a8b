#pragma once
// The screen that stands for a screen whose subsystem is not built yet (the least form of its
// class): the light grey page with its own navigation bar, titled. The classes of the tab roots,
// the login screen and the linked question's screen derive from it until their subsystems
// replace them with the real screens of the same names.
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/shell/YVNavigationBar.h"
#include "platform/uikit/UIViewController.h"

class YVPlaceholderViewController : public UIViewController, public UINavigationBarDelegate {
public:
    // `backWord`: the bar shows a back arrow with that word, whose tap calls back().
    explicit YVPlaceholderViewController(std::string pageTitle, std::optional<std::string> backWord = std::nullopt);

    // Made in viewDidLoad at (0, 0, view width, YVTopBarHeight()).
    std::shared_ptr<YVNavigationBar> navigationBar;
    const std::string& pageTitle() const { return pageTitle_; }

    void viewDidLoad() override;
    // The back arrow: back(), then the bar may pop its item.
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;

protected:
    // Pops this screen from its navigation controller, animated.
    virtual void back();

private:
    std::string pageTitle_;
    std::optional<std::string> backWord_;
};
