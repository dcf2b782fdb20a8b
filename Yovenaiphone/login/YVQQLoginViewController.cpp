#include "Yovenaiphone/login/YVQQLoginViewController.h"

#include "Yovenaiphone/detail/YVWXDirectJumpManager.h"
#include "Yovenaiphone/login/YVKZLoginManager.h"
#include "Yovenaiphone/login/YVLoginManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationController.h"

YVQQLoginViewController::YVQQLoginViewController() : YVPlaceholderViewController("登录") {}

void YVQQLoginViewController::viewDidLoad() {
    YVPlaceholderViewController::viewDidLoad();
    navigationBar->setRightItem(std::make_shared<UIBarButtonItem>(
        "跳过", UIBarButtonItemStyle::Plain, self<YVQQLoginViewController>(), &YVQQLoginViewController::skip));
    navigationBar->setLeftItem(std::make_shared<UIBarButtonItem>("卡泽账户", UIBarButtonItemStyle::Plain,
                                                                 self<YVQQLoginViewController>(),
                                                                 &YVQQLoginViewController::kazelLogin));
}

void YVQQLoginViewController::kazelLogin() {
    YVLoginManager::sharedLoginManager()->loginType = YVLoginManager::kLoginTypeAccount;
    YVKZLoginManager::kzLogin();
}

void YVQQLoginViewController::viewWillAppear(bool animated) {
    NSNotificationCenter::defaultCenter().addObserver(self(), "dismissLoginViewControllerFromNoti",
                                                      yv::weakBind(this, &YVQQLoginViewController::close));
}

void YVQQLoginViewController::viewDidDisappear(bool animated) {
    NSNotificationCenter::defaultCenter().removeObserver(this, "dismissLoginViewControllerFromNoti");
}

void YVQQLoginViewController::skip() {
    auto link = forWeixinJump ? weixinUrl : std::nullopt;
    close();
    if (link) YVWXDirectJumpManager::defaultManager()->directlyjumpQuestionDetailWithQstring(*link);
}

void YVQQLoginViewController::close() {
    auto nav = navigationController();
    if (nav && nav->presentingViewController()) return nav->dismissViewControllerAnimated(true);
    if (nav && !nav->parentViewController()) nav->view()->removeFromSuperview();
}
