/*
 * Builds the view that offers the ways to sign in and forwards each choice. The factory stores the
 * target and then calls build, which lays out the normal buttons and, for styles 2 and 3, throws
 * them away for a WeChat-only layout. Taps record the chosen login type in the shared login
 * manager and then go to the manager, to a login hook or to the target. The target is held weakly,
 * so actions meant for it do nothing once it is gone.
 */
#include "Yovenaiphone/login/YVQQLoginView.h"

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/services/YVLoginHooks.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVLoginManagerDelegate.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/clients/WeChatClient.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"

namespace {
constexpr double kScreenWidth = 320;
constexpr const char* kKazelLinkPart = "卡泽账号";
constexpr const char* kNotSignedIn = "您还没有登录哦！";
constexpr const char* kAccountMismatch = "访问页面账号与当前微信账号不符，建议您使用当前微信账号登陆。";

void qqSetY(UIView& v, double y) {
    CGRect f = v.frame();
    f.origin.y = y;
    v.setFrame(f);
}

void setX(UIView& v, double x) {
    CGRect f = v.frame();
    f.origin.x = x;
    v.setFrame(f);
}

double qqBottom(const UIView& v) { return CGRectGetMaxY(v.frame()); }

}  // namespace

YVQQLoginView::YVQQLoginView(const CGRect& frame) : UIView(frame) {}

bool YVQQLoginView::isFourInchScreen() {
    // The mode is in pixels, not points: 640 by 1136 is a 320 by 568 point screen at double scale.
    // Both sides must match exactly, so a larger screen gets the same layout as a smaller one.
    const CGSize mode = UIScreen::mainScreen()->currentMode().size;
    return mode.width == 640 && mode.height == 1136;
}

std::shared_ptr<YVQQLoginView> YVQQLoginView::createWithFrameDelegateStyle(
    const CGRect& frame, const std::shared_ptr<YVQQLoginViewTarget>& target, int32_t style) {
    // Building can't happen in the constructor: the buttons need a shared pointer to the view,
    // which exists only after make_shared returns. The target is set before build because build
    // reads it.
    auto view = std::make_shared<YVQQLoginView>(frame);
    view->loginTarget = target;
    view->build(style);
    return view;
}

void YVQQLoginView::build(int32_t style) {
    m_style = style;
    auto me = self<YVQQLoginView>();
    const bool fourInch = isFourInchScreen();
    const bool weixinInstalled = yv::WeChatClient::isWXAppInstalled();

    auto background = std::make_shared<UIImageView>(frame());
    background->setUserInteractionEnabled(true);
    background->setBackgroundColor(colorWithRGBAHex(0xFFFFFFFF));
    addSubview(background);

    // Styles other than 0 put the logo at 114; style 0 uses 112 on a four-inch screen and 55
    // elsewhere.
    LogoImgView = std::make_shared<UIImageView>(CGRectMake(120, style != 0 ? 114 : (fourInch ? 112 : 55), 79, 65));
    LogoImgView->setImage(UIImage::imageNamed("LoginLogo.png"));
    addSubview(LogoImgView);

    auto qq = yv::makeButton({.title = "QQ登录",
                              .color = UIColor::whiteColor(),
                              .frame = CGRectMake(20, fourInch ? 243 : 223, 280, 43),
                              .backgroundImage = "qqLoginBtnBg.png"});
    qq->setTag(kQQButtonTag);
    qq->layer()->setCornerRadius(4);
    qq->addTarget(me, &YVQQLoginView::qqQuickLoginBtnClick, UIControlEventTouchUpInside);
    addSubview(qq);
    double anchor = qqBottom(*qq);

    auto wx = yv::makeButton({.title = "微信登录",
                              .color = UIColor::whiteColor(),
                              .frame = CGRectMake(20, fourInch ? 310 : 290, 280, 43),
                              .backgroundImage = weixinInstalled ? "wxLoginBtnBg.png" : "wxLoginBtnBgDisabled.png"});
    wx->setTag(kWeixinButtonTag);
    wx->layer()->setCornerRadius(4);
    wx->setBackgroundColor(UIColor::whiteColor());
    wx->addTarget(me, &YVQQLoginView::wxloginBtnClick, UIControlEventTouchUpInside);
    // Without WeChat the button is hidden but stays in the view with its tag, so resetBtnsFrame
    // still finds and moves it.
    wx->setHidden(!weixinInstalled);
    addSubview(wx);
    // The link below hangs on anchor. On a four-inch screen with WeChat it is 310 + 43 = 353, so
    // the link starts at 383. Without WeChat anchor keeps the QQ button's old bottom, 286, while
    // the button itself drops by 20 and ends at 306, which leaves 10 points to the link at 316.
    if (weixinInstalled)
        anchor = qqBottom(*wx);
    else
        qqSetY(*qq, qq->frame().origin.y + 20);

    auto target = loginTarget.lock();
    // Not every target handles login callbacks. The cast yields null for one that doesn't, and for
    // a target already gone, and the manager then keeps its current delegate.
    if (auto d = std::dynamic_pointer_cast<YVLoginManagerDelegate>(target))
        YVLoginManager::sharedLoginManager()->setDelegate(d);

    auto link = std::make_shared<YVLinkLabel>(CGRectMake(qq->frame().origin.x, anchor + 30, 150, 30));
    link->setTextColor(colorFromHexString("#666666"));
    link->setFont(UIFont::systemFontOfSize(14));
    YVLinkAttributes look = link->linkAttributes;
    look.foregroundColor = colorFromHexString("#0c82da");
    link->setLinkAttributes(look);
    YVLinkAttributes active = link->activeLinkAttributes;
    active.foregroundColor = colorFromHexString("#0c82da");
    link->setActiveLinkAttributes(active);
    link->setText(kKazelLinkText);
    const std::string text = kKazelLinkText;
    // find returns a byte offset, while the link range counts UTF-16 units, hence the conversion.
    // The four characters of the link part take 12 bytes in UTF-8 but 4 units. The part must occur
    // in kKazelLinkText, so the two strings have to be changed together.
    const size_t at = yv::Text::byteOffsetToUTF16Index(text, text.find(kKazelLinkPart));
    // The URL plays no role: the tap callback ignores its arguments and starts the account login,
    // so this label can carry only one kind of link.
    link->addLinkToURLWithRange("", NSMakeRange(at, yv::Text::utf16Length(kKazelLinkPart)));
    CGRect linkFrame = link->frame();
    // The 150 given at creation is provisional. The label shrinks or grows to its text and is then
    // centred: a width of 200 in a 320-point view gives x = 60.
    linkFrame.size.width = link->sizeThatFits(CGSizeMake(0, 30)).width;
    linkFrame.origin.x = (frame().size.width - linkFrame.size.width) / 2;
    link->setFrame(linkFrame);
    link->setBackgroundColor(UIColor::clearColor());
    link->setDelegate(me);
    addSubview(link);

    if (style == 0) {
        auto skip = UIButton::buttonWithType(UIButtonType::Custom);
        skip->setFrame(CGRectMake(100, fourInch ? 509 : 440, 120, 25));
        skip->setTitle("跳过直接进入", UIControlStateNormal);
        skip->titleLabel()->setFont(UIFont::systemFontOfSize(16));
        skip->setTitleColor(colorFromHexString("#b2b2b2"), UIControlStateNormal);
        skip->addTarget(me, &YVQQLoginView::ignoreLogin, UIControlEventTouchUpInside);
        addSubview(skip);
        auto arrow = std::make_shared<UIImageView>(UIImage::imageNamed("login_right_arrow.png"));
        // Centred on the skip button's right edge, 100 + 120 = 220, and on its vertical middle. It
        // is a separate view, so tapping it doesn't trigger the button.
        arrow->setCenter(CGPointMake(220, CGRectGetMidY(skip->frame())));
        addSubview(arrow);
    }
    if (style == 2 || style == 3) buildJumpStyle(style);
}

// The two WeChat-link styles replace everything built so far.
void YVQQLoginView::buildJumpStyle(int32_t style) {
    auto me = self<YVQQLoginView>();
    const bool fourInch = isFourInchScreen();
    const bool weixinInstalled = yv::WeChatClient::isWXAppInstalled();
    const bool system7 = YVSystemVersionAtLeast7();
    // Empties the view from the back, asking for the list again on each pass because every removal
    // shortens it.
    while (!subviews().empty()) {
        auto last = subviews().back();
        last->removeFromSuperview();
    }
    // The logo was just taken out; dropping the pointer makes resetBtnsFrame skip it instead of
    // moving a detached view.
    LogoImgView.reset();

    auto background = std::make_shared<UIImageView>(frame());
    background->setUserInteractionEnabled(true);
    background->setBackgroundColor(colorWithRGBHex(0xF1F1F1));
    addSubview(background);

    avatarImg = std::make_shared<YVImageView>(style == 3 ? CGRectMake(115.5, system7 ? 129.5 : 109.5, 89, 89)
                                                         : CGRectMake(126, system7 ? 166 : 146, 68, 55));
    avatarImg->setImage(UIImage::imageNamed("jumpLoginIcon"));
    if (style == 3) {
        // Half of the 89-point width, 44.5, turns the square into a circle. The image is cut to
        // that shape only because clipping is turned on as well.
        avatarImg->layer()->setCornerRadius(avatarImg->frame().size.width / 2);
        avatarImg->setClipsToBounds(true);
    }
    addSubview(avatarImg);
    if (style == 3) {
        // A sibling above the avatar, not a child: at 90 by 101 it is larger than the avatar,
        // whose clipping would cut it off.
        auto badge = std::make_shared<UIImageView>(
            CGRectMake(avatarImg->frame().origin.x, avatarImg->frame().origin.y, 90, 101));
        badge->setImage(UIImage::imageNamed("weixinWhiteCirclenew"));
        addSubview(badge);
    }

    auto message = std::make_shared<YVAutoResizeLabel>(CGRectMake(0, qqBottom(*avatarImg) + 31, 0, 0));
    // Fits the label to the text at the given width, then centres it by the resulting size. It has
    // to run again for each new text, and whatever hangs below the label must be placed again
    // afterwards.
    auto placeMessage = [&](double width, const char* text) {
        message->initDataWithFixedWidthAndContentWithFont(width, text, UIFont::systemFontOfSize(18));
        message->setTextAlignment(NSTextAlignment::Center);
        setX(*message, (kScreenWidth - message->frame().size.width) / 2);
    };
    placeMessage(kScreenWidth, kNotSignedIn);
    message->setTextColor(colorWithRGBHex(0x999999));
    addSubview(message);

    auto wx = yv::makeButton({.title = "微信登录",
                              .color = UIColor::whiteColor(),
                              .frame = CGRectMake(21.5, qqBottom(*message) + (style == 3 ? 38 : 31), 277, 43),
                              .backgroundImage = "jumpLoginBtnBG"});
    wx->setBackgroundColor(UIColor::clearColor());
    // Style 3 changes accounts, so its button signs the current user out first; style 2 goes
    // straight to the WeChat login.
    if (style == 3)
        wx->addTarget(me, &YVQQLoginView::wxChangeAccountLoginBtnClick, UIControlEventTouchUpInside);
    else
        wx->addTarget(me, &YVQQLoginView::wxloginBtnClick, UIControlEventTouchUpInside);
    // Here the button stays visible but disabled without WeChat, unlike in the normal layout,
    // where it is hidden.
    wx->setEnabled(weixinInstalled);
    addSubview(wx);
    // Style 2 is complete at this point. What follows is for style 3 alone.
    if (style != 3) return;

    // Replaces the first text with the mismatch message, wrapped at 300 points. Its height may
    // differ, so the button is placed again from the new bottom.
    placeMessage(300, kAccountMismatch);
    qqSetY(*wx, qqBottom(*message) + 38);
    auto keep = UIButton::buttonWithType(UIButtonType::Custom);
    keep->setFrame(CGRectMake(100, qqBottom(*wx) + (fourInch ? 89 : 10), 120, 40));
    keep->setTitle("不更改账号", UIControlStateNormal);
    keep->setTitleColor(colorWithRGBHex(0xB2B2B2), UIControlStateNormal);
    keep->setImage(UIImage::imageNamed("jumpNotchangeArrow"), UIControlStateNormal);
    // Leaves an area of 6 by 10 points at the right end of the 120 by 40 button for the arrow: 120
    // - 110 - 4 wide and 40 - 15 - 15 high.
    keep->setImageEdgeInsets(UIEdgeInsetsMake(15, 110, 15, 4));
    keep->addTarget(me, &YVQQLoginView::weixinJumpClose, UIControlEventTouchUpInside);
    addSubview(keep);
}

void YVQQLoginView::initWeixinPhoto(const std::string& url) {
    // Only the two WeChat-link styles create the avatar, so for other styles the call has no
    // effect. The default icon serves as the placeholder.
    if (avatarImg) avatarImg->setImageWithURL(url, UIImage::imageNamed("jumpLoginIcon"));
}

// ---- actions ----------------------------------------------------------------------------------

void YVQQLoginView::qqQuickLoginBtnClick() {
    auto login = YVLoginManager::sharedLoginManager();
    login->loginType = YVLoginManager::kLoginTypeQQ;
    // True means the quick login has taken over. On false the target is asked to push the account
    // and password screen, with the login type already set to QQ.
    if (login->doFastLoginBottonPress()) return;
    if (auto t = loginTarget.lock()) t->pushInputViewController();
}

void YVQQLoginView::wxloginBtnClick() {
    YVLoginManager::sharedLoginManager()->loginType = YVLoginManager::kLoginTypeWeChat;
    YVLoginHooks::shared().weixinLogIn();
}

void YVQQLoginView::wxChangeAccountLoginBtnClick() {
    auto login = YVLoginManager::sharedLoginManager();
    // Must come before the type is set, since loginOut resets it to none. In the opposite order
    // the WeChat login would start with type 4.
    login->loginOut();
    login->loginType = YVLoginManager::kLoginTypeWeChat;
    YVLoginHooks::shared().weixinLogIn();
}

void YVQQLoginView::kzloginBtnClick() {
    // Checked before anything changes, so a tap without a connection leaves the recorded login
    // type as it was.
    if (!YVNetWorkStatus::isConnectionAvailable()) {
        TMMessageCenter::defaultCenter()->sendMessage("网络不给力", true);
        return;
    }
    YVLoginManager::sharedLoginManager()->loginType = YVLoginManager::kLoginTypeAccount;
    YVLoginHooks::shared().kazelLogin();
}

void YVQQLoginView::attributedLabelDidSelectLinkWithURL(YVLinkLabel*, const std::string&) { kzloginBtnClick(); }

void YVQQLoginView::ignoreLogin() {
    if (auto t = loginTarget.lock()) t->ignoreLogin();
}

void YVQQLoginView::closeBtnClick() {
    if (auto t = loginTarget.lock()) t->closeBtnClick();
}

void YVQQLoginView::weixinJumpClose() {
    if (auto t = loginTarget.lock()) t->weixinJumpClose();
}

void YVQQLoginView::resetBtnsFrame() {
    // Moves by an offset from the current position, so the effect adds up: a QQ button at 223 goes
    // to 242, and to 261 on a second call. Missing views are skipped.
    for (int64_t tag : {kQQButtonTag, kWeixinButtonTag})
        if (auto v = viewWithTag(tag)) qqSetY(*v, v->frame().origin.y + 19);
    if (LogoImgView) qqSetY(*LogoImgView, LogoImgView->frame().origin.y + 16);
}

void YVQQLoginView::forgetPwd() { YVLoginManager::sharedLoginManager()->forgetPwd(); }
