/*
 * Builds the strip of action buttons shown under an open place. loadFromNib() creates the strip,
 * places the icon and text buttons, groups the two call buttons in a view of their own and sets
 * the border. No button gets a target here and the address and call titles start empty: the owning
 * row supplies both.
 */
#include "Yovenaiphone/robot/YVQANearlyAttachView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"

YVQANearlyAttachView::YVQANearlyAttachView(const CGRect& frame) : UIView(frame) { initUI(); }

void YVQANearlyAttachView::initUI() {
    layer()->setBorderWidth(1);
    layer()->setBorderColor(colorWithRGBHex(0xc3e0f3));
    setClipsToBounds(true);
}

// The strip is created at its full height of 121. Without the call area the last buttons end at 44
// + 26 = 70, which is why the row can cut it to 82.
std::shared_ptr<YVQANearlyAttachView> YVQANearlyAttachView::loadFromNib() {
    auto strip = std::make_shared<YVQANearlyAttachView>(CGRectMake(10, 99, 290, 121));
    strip->posIconBtn = yv::makeButton({.frame = CGRectMake(10, 8, 20, 26), .image = "qaNearlyPosition.png"});
    // The link blue a shade darker, so the titles read on the row's white (5:1).
    const yv::ButtonOptions textButtonLook{.font = UIFont::systemFontOfSize(13),
                                           .color = colorFromHexString("#0a70bc"),
                                           .alignment = UIControlContentHorizontalAlignment::Left};
    strip->positionBtn = yv::makeButton(textButtonLook, {.title = "", .frame = CGRectMake(34, 8, 246, 26)});
    strip->gotoIconBtn = yv::makeButton({.frame = CGRectMake(10, 44, 20, 26), .image = "qaNearlyGoto.png"});
    strip->gotoBtn = yv::makeButton(textButtonLook, {.title = "到这里去", .frame = CGRectMake(34, 44, 100, 26)});
    strip->leftIconBtn = yv::makeButton({.frame = CGRectMake(150, 44, 20, 26), .image = "qaNearlyMore.png"});
    strip->leftBtn = yv::makeButton(textButtonLook, {.title = "查看详情", .frame = CGRectMake(174, 44, 100, 26)});
    strip->dailView = std::make_shared<UIView>(CGRectMake(16, 90, 254, 26));
    // The row hides the call area by shrinking this view to zero size. Its two buttons keep their
    // own frames, so it is the clipping that makes them vanish.
    strip->dailView->setClipsToBounds(true);
    strip->dailIconBtn = yv::makeButton({.frame = CGRectMake(0, 0, 26, 26), .image = "qaNearlyPhone.png"});
    strip->dailBtn = yv::makeButton(textButtonLook, {.title = "", .frame = CGRectMake(30, 0, 224, 26)});
    strip->dailView->addSubview(strip->dailIconBtn);
    strip->dailView->addSubview(strip->dailBtn);
    // The element type is spelled out because the list mixes buttons with a plain view, and each
    // pointer has to convert to the common base.
    for (auto& v : std::initializer_list<std::shared_ptr<UIView>>{strip->posIconBtn, strip->positionBtn,
                                                                  strip->gotoIconBtn, strip->gotoBtn,
                                                                  strip->leftIconBtn, strip->leftBtn, strip->dailView})
        strip->addSubview(v);
    // Repeats the initUI() the constructor already ran; it only sets fixed values, so the second
    // run changes nothing.
    strip->awakeFromNib();
    return strip;
}
