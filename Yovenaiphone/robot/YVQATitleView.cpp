/*
 * Shows the signed-in user's picture beside a title and passes taps on the card to a delegate.
 * loadFromNib makes the view through the interface-file helper; the constructor creates the
 * subviews and awakeFromNib adds the corners and tap recognizers. The caller then fills the card
 * with updateWithTitle or showNotice. A notice changes the layout for good: updateWithTitle does
 * not bring back the avatar or the label's position, alignment and colour.
 */
#include "Yovenaiphone/robot/YVQATitleView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/NSStringClip.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UILabel.h"

YVQATitleView::YVQATitleView(yv::InterfaceFile file) : UIView(file.frame) {
    // What the interface file holds.
    setBackgroundColor(UIColor::whiteColor());
    avatarBtn = std::make_shared<YVImageView>(CGRectMake(10, 10, 37, 37));
    avatarBtn->setImage(UIImage::imageNamed(kPlaceholder));
    addSubview(avatarBtn);
    // The 67 points are the 57 before the title plus a right margin of 10.
    titleLabel = std::make_shared<UILabel>(CGRectMake(57, 8, file.frame.size.width - 67, 42));
    titleLabel->setFont(UIFont::systemFontOfSize(16));
    titleLabel->setTextColor(colorFromHexString("#333333"));
    titleLabel->setBackgroundColor(UIColor::clearColor());
    titleLabel->setNumberOfLines(2);
    addSubview(titleLabel);
}

std::shared_ptr<YVQATitleView> YVQATitleView::loadFromNib() {
    return yv::loadFromInterfaceFile<YVQATitleView>(CGRectMake(0, 0, 310, kCardHeight));
}

void YVQATitleView::awakeFromNib() {
    layer()->setCornerRadius(4);
    addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(self<YVQATitleView>(), &YVQATitleView::titleClick));
    // avatarClick is empty on purpose of this recognizer: it takes the tap on the picture, which
    // would otherwise count for the card and call titleClick.
    avatarBtn->addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>(self<YVQATitleView>(), &YVQATitleView::avatarClick));
}

void YVQATitleView::updateWithTitle(const std::string& title) {
    titleLabel->setText(clipStringWithLength(title, kTitleLength)->string);
    CGRect t = titleLabel->frame();
    t.size.height = 42;
    titleLabel->setFrame(t);

    // Half of the 37-point width, 18.5, makes the circle, and the mask below cuts the photo to it.
    avatarBtn->layer()->setCornerRadius(avatarBtn->frame().size.width / 2);
    avatarBtn->layer()->setMasksToBounds(true);
    // Image views ignore touches by default, so the avatar's recognizer has effect only from here
    // on.
    avatarBtn->setUserInteractionEnabled(true);
    // Read anew on each call, so the picture follows whoever is signed in at that moment.
    auto user = YVLoginManager::sharedLoginManager()->userObject;
    avatarBtn->setImageWithURL(user ? user->photo : std::nullopt, UIImage::imageNamed(kPlaceholder));

    CGRect f = frame();
    f.size.height = kCardHeight;
    setFrame(f);
}

void YVQATitleView::showNotice(const std::string& text) {
    avatarBtn->setHidden(true);
    const CGRect t = titleLabel->frame();
    // Takes over the space of the hidden avatar: in a card 310 wide the label runs from 10 to 300.
    // The text is not cut to kTitleLength here.
    titleLabel->setFrame(CGRectMake(10, t.origin.y, bounds().size.width - 20, t.size.height));
    titleLabel->setTextAlignment(NSTextAlignment::Center);
    titleLabel->setTextColor(colorFromHexString("#666666"));
    titleLabel->setText(text);
}

void YVQATitleView::titleClick() {
    if (auto d = delegate.lock()) d->titleClick();
}

void YVQATitleView::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    setBackgroundColor(UIColor::lightGrayColor());
    UIView::touchesBegan(touches, event);
}

void YVQATitleView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    setBackgroundColor(UIColor::whiteColor());
    UIView::touchesEnded(touches, event);
}

// A recognized tap normally cancels the view's touches, so an ordinary tap can end here instead of
// in touchesEnded; without this the card would stay grey.
void YVQATitleView::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    setBackgroundColor(UIColor::whiteColor());
    UIView::touchesCancelled(touches, event);
}
