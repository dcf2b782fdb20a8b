/*
 * Lays out the WeChat login page by hand on a 320-point-wide canvas and handles its three buttons.
 * viewDidLoad first builds the plain form from top to bottom, each item placed from the bottom
 * edge of the one above; with changeAccount set it then moves the same views and adds the skip
 * button. Closing detaches the whole navigation controller, and skipping closes first and then
 * passes the link on through YVLoginHooks.
 */
#include "Yovenaiphone/login/YVJumpLoginViewController.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/services/QLWeiXinAPI.h"
#include "Yovenaiphone/services/YVLoginHooks.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/clients/WeChatClient.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

namespace {
constexpr double kLayoutWidth = 320;

double jumpBottom(const UIView& v) { return CGRectGetMaxY(v.frame()); }

void moveJumpViewTo(UIView& v, double x, double y) {
    CGRect f = v.frame();
    f.origin.x = x;
    f.origin.y = y;
    v.setFrame(f);
}

// Measures before centring, because x depends on the resulting width: a label 200 wide lands at x
// = (320 - 200) / 2 = 60. The y already in the frame is kept, so callers set it beforehand.
void layOutMessage(YVAutoResizeLabel& label, double width, const std::string& text) {
    label.initDataWithFixedWidthAndContentWithFont(width, text, UIFont::systemFontOfSize(18));
    label.setTextAlignment(NSTextAlignment::Center);
    moveJumpViewTo(label, (kLayoutWidth - label.frame().size.width) / 2, label.frame().origin.y);
}
}  // namespace

void YVJumpLoginViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto me = self<YVJumpLoginViewController>();
    const bool system7 = YVSystemVersionAtLeast7();
    auto v = view();
    v->setBackgroundColor(colorWithRGBAHex(0xFFFFFFFF));

    // From iOS 7 on, content runs under the status bar, so the bar is 20 points taller and the
    // close button and picture sit 20 points lower.
    auto bar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, v->frame().size.width, system7 ? 64 : 44));
    bar->setTitle("登录");
    bar->setLeftItem(std::make_shared<UIBarButtonItem>());
    auto close = UIButton::buttonWithType(UIButtonType::Custom);
    close->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    close->setTitleColor(colorWithRGBAHex(0x0C82DAFF), UIControlStateNormal);
    close->setFrame(CGRectMake(3, system7 ? 27 : 7, 46, 30));
    close->setTitle("关闭", UIControlStateNormal);
    close->addTarget(me, &YVJumpLoginViewController::closeBtnClick, UIControlEventTouchUpInside);
    bar->addSubview(close);
    v->addSubview(bar);

    headImage = std::make_shared<UIImageView>(CGRectMake(126, system7 ? 166 : 146, 68, 55));
    headImage->setImage(UIImage::imageNamed("jumpLoginIcon"));
    v->addSubview(headImage);

    // Only y matters in this frame: on the newer layout the picture ends at 166 + 55 = 221, so the
    // text starts at 252.
    messageLabel = std::make_shared<YVAutoResizeLabel>(CGRectMake(0, jumpBottom(*headImage) + 31, 0, 0));
    layOutMessage(*messageLabel, kLayoutWidth, kNotSignedInText);
    messageLabel->setTextColor(colorWithRGBHex(0x999999));
    messageLabel->setBackgroundColor(UIColor::clearColor());
    v->addSubview(messageLabel);

    wxloginBtn = UIButton::buttonWithType(UIButtonType::Custom);
    wxloginBtn->setFrame(CGRectMake(21.5, jumpBottom(*messageLabel) + 38, 277, 43));
    wxloginBtn->setTitle(YVLocalizedString("微信登录"), UIControlStateNormal);
    wxloginBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    wxloginBtn->setBackgroundImage(UIImage::imageNamed("jumpLoginBtnBG"), UIControlStateNormal);
    wxloginBtn->setBackgroundColor(UIColor::clearColor());
    wxloginBtn->addTarget(me, &YVJumpLoginViewController::wxloginBtnClick, UIControlEventTouchUpInside);
    wxloginBtn->setEnabled(yv::WeChatClient::isWXAppInstalled());
    v->addSubview(wxloginBtn);

    // The flag is read only here, so it must be set before the view loads; setChangeAccount
    // afterwards changes nothing on screen.
    if (!changeAccount) return;
    headImage->setFrame(CGRectMake(115, system7 ? 129 : 109, 90, 90));
    // The order matters: the label takes its y from the resized picture (129 + 90 + 31 = 250 on
    // the newer layout), is then measured with the longer text, and only after that can the button
    // be placed below it. The x of 0 is replaced by the centring.
    moveJumpViewTo(*messageLabel, 0, jumpBottom(*headImage) + 31);
    layOutMessage(*messageLabel, 300, kMismatchText);
    moveJumpViewTo(*wxloginBtn, wxloginBtn->frame().origin.x, jumpBottom(*messageLabel) + 38);
    skipBtn = UIButton::buttonWithType(UIButtonType::Custom);
    skipBtn->setFrame(CGRectMake(100, jumpBottom(*wxloginBtn) + 89, 120, 40));
    skipBtn->setTitle("跳过登录", UIControlStateNormal);
    skipBtn->setTitleColor(colorWithRGBHex(0xB2B2B2), UIControlStateNormal);
    skipBtn->setImage(UIImage::imageNamed("jumpNotchangeArrow"), UIControlStateNormal);
    // The insets leave 120 - 110 - 4 = 6 by 40 - 15 - 15 = 10 points for the arrow, at the right
    // end of the button.
    skipBtn->setImageEdgeInsets(UIEdgeInsetsMake(15, 110, 15, 4));
    skipBtn->addTarget(me, &YVJumpLoginViewController::skipBtnClick, UIControlEventTouchUpInside);
    v->addSubview(skipBtn);
}

void YVJumpLoginViewController::closeBtnClick() {
    auto nav = navigationController();
    if (!nav) return;
    // Detaching the navigation controller may release it and this page with it, so both are held
    // until the method ends.
    auto keep = self<YVJumpLoginViewController>();
    nav->view()->removeFromSuperview();
    nav->willMoveToParentViewController(nullptr);
    nav->removeFromParentViewController();
}

void YVJumpLoginViewController::wxloginBtnClick() { QLWeiXinAPI::logIn(); }

void YVJumpLoginViewController::skipBtnClick() {
    // Needed besides the reference inside closeBtnClick, which is gone once that returns, while
    // jumpUrl is still read afterwards.
    auto keep = self<YVJumpLoginViewController>();
    // Skipping a link's login keeps whoever is signed in: the link only opens as a guest.
    closeBtnClick();
    // Without a link the button merely closes the page.
    if (jumpUrl) YVLoginHooks::shared().directlyjumpQuestionDetailWithQstring(*jumpUrl);
}
