#include "Yovenaiphone/robot/YVQANearlyAttachView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"

namespace {
std::shared_ptr<UIButton> textButton(const CGRect& frame, const char* title) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setTitle(title, UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    button->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
    button->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Left);
    return button;
}

std::shared_ptr<UIButton> iconButton(const CGRect& frame, const char* picture) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setImage(UIImage::imageNamed(picture), UIControlStateNormal);
    return button;
}
}  // namespace

YVQANearlyAttachView::YVQANearlyAttachView(const CGRect& frame) : UIView(frame) { initUI(); }

void YVQANearlyAttachView::initUI() {
    layer()->setBorderWidth(1);
    layer()->setBorderColor(colorWithRGBHex(0xc3e0f3));
    setClipsToBounds(true);
}

std::shared_ptr<YVQANearlyAttachView> YVQANearlyAttachView::loadFromNib() {
    auto strip = std::make_shared<YVQANearlyAttachView>(CGRectMake(10, 99, 290, 121));
    strip->posIconBtn = iconButton(CGRectMake(10, 8, 20, 26), "qaNearlyPosition.png");
    strip->positionBtn = textButton(CGRectMake(34, 8, 246, 26), "");
    strip->gotoIconBtn = iconButton(CGRectMake(10, 44, 20, 26), "qaNearlyGoto.png");
    strip->gotoBtn = textButton(CGRectMake(34, 44, 100, 26), "到这里去");
    strip->leftIconBtn = iconButton(CGRectMake(150, 44, 20, 26), "qaNearlyMore.png");
    strip->leftBtn = textButton(CGRectMake(174, 44, 100, 26), "查看详情");
    strip->dailView = std::make_shared<UIView>(CGRectMake(16, 90, 254, 26));
    strip->dailView->setClipsToBounds(true);
    strip->dailIconBtn = iconButton(CGRectMake(0, 0, 26, 26), "qaNearlyPhone.png");
    strip->dailBtn = textButton(CGRectMake(30, 0, 224, 26), "");
    strip->dailView->addSubview(strip->dailIconBtn);
    strip->dailView->addSubview(strip->dailBtn);
    for (auto& v : std::initializer_list<std::shared_ptr<UIView>>{strip->posIconBtn, strip->positionBtn,
                                                                  strip->gotoIconBtn, strip->gotoBtn,
                                                                  strip->leftIconBtn, strip->leftBtn, strip->dailView})
        strip->addSubview(v);
    strip->awakeFromNib();
    return strip;
}
