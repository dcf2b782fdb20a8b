#pragma once
// The page that confirms that the user follows the service's WeChat public account: the bar
// "关注微信公众号", the account's picture, "悠维公众号" and "您已关注微信公众号". Pushed, after
// init and both flags, by the WeChat binding screen and the message box.
//
// - bFromMsgCenter: a back arrow "返回" that pops to the second screen of the stack; otherwise a
//   "关闭" button.
// - "关闭" with bfirstTime (the login road laid over the tabs): takes that navigation controller
//   off screen and posts "login" at once; without: dismisses the presented login road (animated)
//   and posts "login" once it is gone.
// Main thread only.
#include <memory>

#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"

class YVNavigationBar;

class YVPublicInfoViewController : public UIViewController, public UINavigationBarDelegate {
public:
    bool bfirstTime = false;
    bool bFromMsgCenter = false;
    void setBfirstTime(bool v) { bfirstTime = v; }
    void setBFromMsgCenter(bool v) { bFromMsgCenter = v; }

    void viewDidLoad() override;
    void closeBtnClick();
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;
};
