#pragma once
// The anniversary invitation page ("悠维七周年") for a signed-out user: the campaign's logo, a
// headline, its period, the prizes and "登录参与活动", which presents the login screen. After a
// login (the "login" notification, heard while the page exists) the page gives its place on the
// navigation stack to the campaign's web page (YVActivityManager's address; only an http or
// https address is opened, anything else leaves the page as it is).
//
// The opener sets dateString (the period text) before the view loads and pushes it; the
// highlights hub's campaign entry does so for a signed-out user. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewController.h"

struct NSNotification;

class YV7YearLoginViewController : public UIViewController, public UINavigationBarDelegate {
public:
    static constexpr const char* kTitle = "悠维七周年";
    static constexpr const char* kLoginTitle = "登录参与活动";

    YV7YearLoginViewController() = default;
    ~YV7YearLoginViewController() override;

    std::optional<std::string> dateString;

    std::shared_ptr<YVNavigationBar> navigationBar() const { return navigationBar_; }
    std::shared_ptr<UIImageView> logo() const { return logo_; }
    std::shared_ptr<UILabel> headline() const { return headline_; }
    std::shared_ptr<UILabel> period() const { return period_; }
    std::shared_ptr<UILabel> prizes() const { return prizes_; }
    std::shared_ptr<UIButton> loginButton() const { return loginButton_; }

    void viewDidLoad() override;
    // Presents the login screen (its own navigation controller, bar hidden).
    void loginBtnClick();
    // "login": the campaign's web page takes this page's place, without animation.
    void loginSuccess(const NSNotification& note);
    bool navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;

private:
    std::shared_ptr<YVNavigationBar> navigationBar_;
    std::shared_ptr<UIImageView> logo_;
    std::shared_ptr<UILabel> headline_, period_, prizes_;
    std::shared_ptr<UIButton> loginButton_;
};
