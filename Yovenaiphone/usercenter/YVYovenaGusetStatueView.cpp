/*
 * Shows one full picture with a back button over it. Construction makes both views, awakeFromNib
 * connects the button, and initWithUserObject sets the picture; a press then goes through
 * goBackBtn to the delegate, which does the closing.
 */
#include "Yovenaiphone/usercenter/YVYovenaGusetStatueView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

std::shared_ptr<YVYovenaGusetStatueView> YVYovenaGusetStatueView::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<YVYovenaGusetStatueView>(CGRectMake(0, 0, 320, 460));
}

// The picture view is added first so that the button lies above it.
YVYovenaGusetStatueView::YVYovenaGusetStatueView(yv::InterfaceFile file) : UIView(file.frame) {
    backGroundImg = std::make_shared<UIImageView>(CGRectMake(0, 0, 320, 460));
    addSubview(backGroundImg);
    backButton = UIButton::buttonWithType(UIButtonType::Custom);
    backButton->setFrame(CGRectMake(100, 380, 120, 36));
    backButton->setTitle("返回", UIControlStateNormal);
    backButton->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    backButton->setTitleColor(colorWithRGBHex(0x0C82DA), UIControlStateNormal);
    addSubview(backButton);
}

void YVYovenaGusetStatueView::awakeFromNib() {
    // Until this has run, pressing the button has no effect.
    backButton->addTarget(self<YVYovenaGusetStatueView>(), &YVYovenaGusetStatueView::goBackBtn,
                          UIControlEventTouchUpInside);
}

void YVYovenaGusetStatueView::initWithUserObject(const std::shared_ptr<YVUserObject>&) {
    auto picture =
        UIImage::imageNamed(YVGuestStatueViewController::isTallScreen() ? "yovenaGuestBGL" : "yovenaGuestBG");
    backGroundImg->setImage(picture);
    // If the named picture cannot be loaded, the view shows no image but keeps its current size
    // instead of shrinking to nothing.
    const CGSize size = picture ? picture->size() : backGroundImg->frame().size;
    backGroundImg->setFrame(CGRectMake(0, 0, size.width, size.height));
}

void YVYovenaGusetStatueView::goBackBtn() {
    // The delegate is held weakly, so a press after the page is gone does nothing.
    if (auto owner = delegate.lock()) owner->goBack();
}
