/*
 * Lays out a static confirmation page and handles the ways to leave it. Loading the view picks a
 * back arrow or a close button from bFromMsgCenter, so that flag must be set before the view
 * loads. The close button leads to closeBtnClick, which reads bfirstTime only when tapped and ends
 * by posting "login" on either path. The back arrow goes through the bar's delegate method instead
 * and posts nothing.
 */
#include "Yovenaiphone/detail/YVPublicInfoViewController.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

namespace {
void postPublicInfoLogin() { NSNotificationCenter::defaultCenter().postNotificationName("login"); }
}  // namespace

void YVPublicInfoViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto me = self<YVPublicInfoViewController>();
    const bool system7 = YVSystemVersionAtLeast7();
    auto v = view();
    const double w = v->frame().size.width;
    v->setBackgroundColor(colorWithRGBAHex(0xf1f1f1ff));
    v->setOpaque(true);

    // From system 7 on the bar also covers the 20-point status bar: 64 = 44 + 20. The button (27
    // against 7) and the picture (125 against 105) move down by the same 20.
    auto bar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, w, system7 ? 64 : 44));
    if (bFromMsgCenter) {
        bar->setLeftArrowBackItemWithWord("返回", "", me);
    } else {
        auto close = UIButton::buttonWithType(UIButtonType::Custom);
        close->setFrame(CGRectMake(10, system7 ? 27 : 7, 46, 30));
        close->setTitle(YVLocalizedString("关闭"), UIControlStateNormal);
        close->titleLabel()->setFont(UIFont::systemFontOfSize(17));
        close->setTitleColor(colorWithRGBAHex(0x0c82daff), UIControlStateNormal);
        close->addTarget(me, &YVPublicInfoViewController::closeBtnClick, UIControlEventTouchUpInside);
        bar->addSubview(close);
    }
    bar->setTitle("关注微信公众号");
    v->addSubview(bar);

    auto picture = std::make_shared<UIImageView>(CGRectMake((w - 98) / 2, system7 ? 125 : 105, 98, 98));
    picture->setImage(UIImage::imageNamed("publicSigned.png"));
    v->addSubview(picture);
    const yv::LabelOptions publicInfoLabelLook{.font = UIFont::boldSystemFontOfSize(20),
                                               .background = UIColor::clearColor()};
    // Each item hangs below the one before it, so moving the picture moves both labels. On system
    // 7 the picture ends at 125 + 98 = 223, and this label starts at 223 + 31 = 254.
    auto name = yv::makeLabel(publicInfoLabelLook,
                              {.text = "悠维公众号",
                               .color = colorWithRGBHex(0x999999),
                               .frame = CGRectMake((w - 100) / 2, CGRectGetMaxY(picture->frame()) + 31, 100, 22)});
    v->addSubview(name);
    v->addSubview(yv::makeLabel(publicInfoLabelLook,
                                {.text = "您已关注微信公众号",
                                 .color = colorWithRGBHex(0x666666),
                                 .frame = CGRectMake((w - 178) / 2, CGRectGetMaxY(name->frame()) + 15, 180, 20)}));
}

void YVPublicInfoViewController::closeBtnClick() {
    // Holds a reference to this controller for the whole call, since taking the navigation
    // controller out of its parent below may drop the last other one.
    auto keep = self<YVPublicInfoViewController>();
    if (!bfirstTime) {
        // The notification waits for the completion, so observers of "login" run only after the
        // dismissal. The lambda captures nothing and does not depend on this controller still
        // being alive.
        dismissViewControllerAnimated(true, [] { postPublicInfoLogin(); });
        return;
    }
    if (auto nav = navigationController()) {
        nav->view()->removeFromSuperview();
        // UIKit's containment rules want this call with null before a child controller is removed
        // from its parent.
        nav->willMoveToParentViewController(nullptr);
        nav->removeFromParentViewController();
    }
    postPublicInfoLogin();
}

bool YVPublicInfoViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    auto nav = navigationController();
    if (!nav) return true;
    const auto stack = nav->viewControllers();
    // Index 1 is the screen directly above the root, so a stack of four drops its top two screens
    // at once. The size check keeps the index in range; a shorter stack, or a page opened from
    // elsewhere, goes back a single step.
    if (bFromMsgCenter && stack.size() > 1)
        nav->popToViewController(stack[1], true);
    else
        nav->popViewControllerAnimated(true);
    return true;
}
