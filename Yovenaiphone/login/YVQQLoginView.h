#pragma once
// The content of the login screen: a full-screen view offering the ways to sign in, built once in
// one of four styles:
//   0 first-time overlay: logo, QQ button, WeChat button, maker-account link, skip button;
//   1 presented by a screen that needs a user: logo, QQ button, WeChat button, maker-account link;
//   2 WeChat link opened while signed out: head image, "您还没有登录哦！", WeChat button;
//   3 WeChat link of another account: round head image with a WeChat badge, the mismatch text,
//     WeChat button, "不更改账号".
// Positions are for a 320-point-wide screen; a 4-inch screen (current mode 640 × 1136 pixels)
// places the controls of styles 0 and 1 lower. The QQ button has tag 10, the WeChat button of
// styles 0 and 1 tag 11. Its buttons set the login manager's login type and start the outside
// logins; the results reach the login screen by notification. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "Yovenaiphone/widgets/YVLinkLabel.h"
#include "platform/uikit/UIView.h"

class UIImageView;
class YVImageView;

// What the view asks of the login screen; every operation is optional.
class YVQQLoginViewTarget {
public:
    virtual ~YVQQLoginViewTarget() = default;
    virtual void ignoreLogin() {}
    virtual void closeBtnClick() {}
    virtual void weixinJumpClose() {}
    virtual void pushInputViewController() {}
};

class YVQQLoginView : public UIView, public YVLinkLabelDelegate {
public:
    static constexpr int64_t kQQButtonTag = 10;
    static constexpr int64_t kWeixinButtonTag = 11;
    static constexpr const char* kKazelLinkText = "使用卡泽账号登录";

    // initWithFrame:delegate:style: — builds the view. The target also becomes the login
    // manager's delegate when it is one.
    static std::shared_ptr<YVQQLoginView> createWithFrameDelegateStyle(
        const CGRect& frame, const std::shared_ptr<YVQQLoginViewTarget>& target, int32_t style);
    explicit YVQQLoginView(const CGRect& frame);

    int32_t m_style = 0;
    std::weak_ptr<YVQQLoginViewTarget> loginTarget;
    std::shared_ptr<UIImageView> LogoImgView;  // styles 0 and 1
    std::shared_ptr<YVImageView> avatarImg;    // styles 2 and 3
    std::shared_ptr<UIView> forgetBtn;         // not set by this view

    // The head image from that address, "jumpLoginIcon" until it arrives (styles 2 and 3).
    void initWeixinPhoto(const std::string& url);

    // Button actions.
    void qqQuickLoginBtnClick();
    void wxloginBtnClick();
    void wxChangeAccountLoginBtnClick();
    void kzloginBtnClick();
    void ignoreLogin();
    void closeBtnClick();
    void weixinJumpClose();
    // Offered; no control uses them.
    void resetBtnsFrame();
    void forgetPwd();

    void attributedLabelDidSelectLinkWithURL(YVLinkLabel* label, const std::string& url) override;

    // True on a 4-inch screen (the main screen's current mode is 640 × 1136 pixels).
    static bool isFourInchScreen();

private:
    void build(int32_t style);
    void buildJumpStyle(int32_t style);
};
