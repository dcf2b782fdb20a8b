#pragma once
// The two-page introduction that asks a WeChat user to follow the service's public account.
// Page 1 pictures the account; page 2 (x from the view's width) has "去微信关注", which opens the
// account's profile in WeChat, and, unless opened from the message box, the "知道了" link. Two
// seconds after loading it scrolls to page 2, and a second later the page-2 pieces move in over
// 0.2 seconds.
//
// Flags, set before the push: bfirstTime (part of a first login: closing tears the whole login
// navigation down and posts "login" at once; otherwise closing dismisses the page and posts
// "login" once it is gone) and bFromMsgCenter (a back arrow "返回" instead of "关闭", no "知道了").
// While on screen it holds the login manager's bOnPublicInfoPage at YES and answers
// "kYVPublicInfoSignedSuccess" by pushing the confirmation page (YVPublicInfoViewController) with
// its flags. Main thread only.
#include <cstdint>
#include <memory>

#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"

class UIButton;
class UIImageView;

class YVWXBindViewController : public UIViewController, public UIScrollViewDelegate, public UINavigationBarDelegate {
public:
    static constexpr const char* kSignedNotification = "kYVPublicInfoSignedSuccess";

    bool bfirstTime = false;
    bool bFromMsgCenter = false;
    std::shared_ptr<UIImageView> imgView;
    std::shared_ptr<UIImageView> imgView1;
    std::shared_ptr<UIImageView> infoImgView;
    std::shared_ptr<UIImageView> infoImgView1;
    std::shared_ptr<UIButton> signBtn;
    std::shared_ptr<UIButton> ignoreBtn;
    std::shared_ptr<UIImageView> pageImgView1;
    std::shared_ptr<UIImageView> pageImgView2;
    std::shared_ptr<UIScrollView> m_scrollView;
    int64_t currentPage = 0;

    void setBfirstTime(bool v) { bfirstTime = v; }
    void setBFromMsgCenter(bool v) { bFromMsgCenter = v; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void signBtnClick();
    void closeBtnClick();
    void showAnimate();
    void configPageControl();
    void publicInfoSigned();
    void scrollViewDidScroll(UIScrollView* scrollView) override;
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;

    // True on a 4-inch screen (the main screen's mode is 640 × 1136 pixels).
    static bool isTallScreen();

private:
    void moveInPageTwo();
    yv::CancelScope steps_;
};
