#include "Yovenaiphone/detail/YVCoupleQuestionDetailViewController.h"

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIView.h"

YVCoupleQuestionDetailViewController::YVCoupleQuestionDetailViewController()
    : YVPlaceholderViewController("问题详情", "返回") {}

void YVCoupleQuestionDetailViewController::back() {
    if (!forJump) return YVPlaceholderViewController::back();
    auto nav = navigationController();
    if (!nav) return;
    nav->willMoveToParentViewController(nullptr);
    nav->view()->removeFromSuperview();
    nav->removeFromParentViewController();
}
