#pragma once
// The "关于悠维" page, pushed from the more page: the artwork "aboutBG.png", the application's
// bundle version ("CFBundleVersion", exactly as the bundle holds it) centred 311 points from the
// top, and the copyright line (a setting) and "All Rights Reserved" near the bottom edge. Its only action is
// going back. Main thread only.
#include <memory>

#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/uikit/UIViewController.h"

class UIImageView;
class UILabel;

class YVAboutViewController : public UIViewController, public UINavigationBarDelegate {
public:
    YVAboutViewController() = default;

    std::shared_ptr<YVNavigationBar> navigationBar;
    std::shared_ptr<UIImageView> bgView;
    std::shared_ptr<UILabel> versionLabel;
    std::shared_ptr<UILabel> copyrightLabel;
    std::shared_ptr<UILabel> reserverLabel;

    void viewDidLoad() override;
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;
};
