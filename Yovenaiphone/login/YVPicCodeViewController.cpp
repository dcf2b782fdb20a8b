/*
 * Shows a verification picture and passes the typed characters to the login manager. viewDidLoad
 * stacks the content in bgView, below a navigation bar, and wires the controls to the handlers
 * further down. The button and the Return key share one submit path, which rejects an empty field
 * and otherwise calls checkPicCode. The first picture must be stored in imageData before the view
 * is built, whereas later ones go straight into the image view.
 */
#include "Yovenaiphone/login/YVPicCodeViewController.h"

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIKeyCommand.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

void YVPicCodeViewController::viewDidLoad() {
    auto me = self<YVPicCodeViewController>();
    auto v = view();
    CGRect frame = v->frame();
    frame.origin.y = 0;
    v->setFrame(frame);
    v->setBackgroundColor(colorWithRGBAHex(0xF1F1F1FF));

    // The content starts at 64, directly below the bar. Views placed in bgView therefore use
    // coordinates relative to it, and moving this one view shifts them all together.
    bgView = std::make_shared<UIView>(CGRectMake(0, 64, frame.size.width, frame.size.height));
    bgView->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(me, &YVPicCodeViewController::viewTap));
    v->addSubview(bgView);

    auto prompt = std::make_shared<UILabel>(CGRectMake(16, 20, 270, 25));
    prompt->setBackgroundColor(UIColor::clearColor());
    prompt->setText("为了您的帐号安全，请填写图中字符:");
    prompt->setFont(UIFont::systemFontOfSize(14));
    prompt->setTextColor(colorWithRGBAHex(0x666666FF));
    bgView->addSubview(prompt);

    // One point wider than a 320-point screen on both sides, from -1 to 321, so only the top and
    // bottom borders are visible there. The prompt ends at 20 + 25 = 45, which puts the box at 55
    // and its bottom at 110.
    auto box = std::make_shared<UIImageView>(CGRectMake(-1, CGRectGetMaxY(prompt->frame()) + 10, 322, 55));
    box->layer()->setBorderWidth(1);
    box->layer()->setBorderColor(colorWithRGBAHex(0xC8C8C8BB));
    box->setUserInteractionEnabled(true);
    box->setBackgroundColor(UIColor::whiteColor());
    bgView->addSubview(box);

    codePicTextFiled = std::make_shared<UITextField>(CGRectMake(16, 10, 270, 35));
    codePicTextFiled->setPlaceholder("请输入图中的字符");
    codePicTextFiled->setContentVerticalAlignment(UIControlContentVerticalAlignment::Center);
    codePicTextFiled->setFont(UIFont::systemFontOfSize(15));
    // Being the delegate is what brings the begin and end editing calls here, and with them the
    // shift of the content.
    codePicTextFiled->setDelegate(me);
    codePicTextFiled->clearButtonMode = UITextFieldViewMode::WhileEditing;
    codePicTextFiled->setBackgroundColor(UIColor::clearColor());
    codePicTextFiled->textAlignment = NSTextAlignment::Left;
    box->addSubview(codePicTextFiled);

    // The rest is laid out from the frames above it: the box ends at 110, so the picture runs from
    // 125 to 168 and the submit button starts at 188. A change of height higher up moves
    // everything below.
    codeImgView = std::make_shared<UIImageView>(CGRectMake(30, CGRectGetMaxY(box->frame()) + 15, 100, 43));
    codeImgView->setContentMode(UIViewContentMode::ScaleAspectFit);
    // The only read of imageData. A picture stored after this point doesn't reach the screen;
    // setPicData has to be used then.
    codeImgView->setImage(UIImage::imageWithData(imageData));
    bgView->addSubview(codeImgView);

    changeCodeBtn = UIButton::buttonWithType(UIButtonType::Custom);
    changeCodeBtn->setFrame(CGRectMake(140, CGRectGetMaxY(box->frame()) + 27, 120, 16));
    changeCodeBtn->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    changeCodeBtn->setTitleColor(colorWithRGBAHex(0x5EA6D9FF), UIControlStateNormal);
    changeCodeBtn->setTitle("看不清楚，换一张", UIControlStateNormal);
    changeCodeBtn->addTarget(me, &YVPicCodeViewController::onRefreshBottonPress, UIControlEventTouchUpInside);
    bgView->addSubview(changeCodeBtn);

    auto submit = UIButton::buttonWithType(UIButtonType::Custom);
    submit->setFrame(CGRectMake(18, CGRectGetMaxY(codeImgView->frame()) + 20, 284, 48));
    submit->layer()->setBorderWidth(0.5);
    submit->layer()->setBorderColor(colorWithRGBAHex(0x69B2E0FF));
    submit->layer()->setCornerRadius(4);
    submit->setBackgroundColor(UIColor::whiteColor());
    submit->setTitleColor(colorWithRGBAHex(0x0C82DAFF), UIControlStateNormal);
    submit->setTitle("确定", UIControlStateNormal);
    submit->addTarget(me, &YVPicCodeViewController::onSubmitPicBottonPress, UIControlEventTouchUpInside);
    bgView->addSubview(submit);

    // Added after bgView so that it lies on top. While the field is edited bgView moves from 64 to
    // 14, and the prompt, then at 34 to 59, slides under the bar instead of over it.
    auto bar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, frame.size.width, 64));
    bar->setDelegate(me);
    bar->setLeftArrowBackItemWithWord("返回", "填写验证码", me);
    v->addSubview(bar);
}

void YVPicCodeViewController::setPicData(const std::vector<uint8_t>& data) {
    // Before viewDidLoad there is no image view and the picture is dropped, so a screen that is
    // not yet built needs setImageData.
    if (codeImgView) codeImgView->setImage(UIImage::imageWithData(data));
}

void YVPicCodeViewController::viewWillDisappear(bool animated) {
    // Tied to the view going away, not to the back button, so it also runs when another screen
    // pops this one.
    YVLoginManager::sharedLoginManager()->resetLoginProcess();
    UIViewController::viewWillDisappear(animated);
}

std::vector<UIKeyCommand> YVPicCodeViewController::keyCommands() {
    // The handler ignores its sender, so the key command can pass null in place of a button.
    return {{UIKeyInputReturn, 0,
             yv::weakBind(this, [](YVPicCodeViewController& screen) { screen.onSubmitPicBottonPress(nullptr); })}};
}

void YVPicCodeViewController::onRefreshBottonPress(UIButton*) {
    YVLoginManager::sharedLoginManager()->refreshCodeImg();
}

void YVPicCodeViewController::onSubmitPicBottonPress(UIButton*) {
    // An empty field stops here with the keyboard still up, so the user can go on typing.
    if (codePicTextFiled->text().empty()) {
        TMMessageCenter::defaultCenter()->sendMessage("请输验证码", true);
        return;
    }
    // Giving up the keyboard ends editing, which brings the content back down through
    // textFieldDidEndEditing before the code is checked.
    codePicTextFiled->resignFirstResponder();
    YVLoginManager::sharedLoginManager()->checkPicCode(codePicTextFiled->text());
}

void YVPicCodeViewController::viewTap() { codePicTextFiled->resignFirstResponder(); }

void YVPicCodeViewController::shiftContent(double dy) {
    UIView::animateWithDuration(kEditingAnimationDuration, yv::weakBind(this, [dy](YVPicCodeViewController& s) {
                                    CGRect f = s.bgView->frame();
                                    // The shift is relative to the current frame, so each move up
                                    // needs exactly one move down: 64 becomes 14 on begin and 64
                                    // again on end. An unpaired call would leave the content 50
                                    // points off.
                                    f.origin.y += dy;
                                    s.bgView->setFrame(f);
                                }));
}

void YVPicCodeViewController::textFieldDidBeginEditing(UITextField*) { shiftContent(-kEditingShift); }

void YVPicCodeViewController::textFieldDidEndEditing(UITextField*) { shiftContent(kEditingShift); }

bool YVPicCodeViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
