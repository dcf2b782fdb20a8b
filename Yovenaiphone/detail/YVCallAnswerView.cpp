/*
 * Builds a tappable bar from fixed frames, restyles it and passes taps to a weakly held delegate.
 * The constructor makes the subviews; awakeFromNib then sets the final colours and adds the tap
 * recogniser. Callers style the bar after that step, because awakeFromNib would overwrite a ground
 * colour set earlier.
 */
#include "Yovenaiphone/detail/YVCallAnswerView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

std::shared_ptr<YVCallAnswerView> YVCallAnswerView::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<YVCallAnswerView>(CGRectMake(0, 0, 320, 60));
}

YVCallAnswerView::YVCallAnswerView(yv::InterfaceFile file) : UIView(file.frame) {
    frameBG = std::make_shared<UIImageView>(CGRectMake(10, 10, 300, 40));
    frameBG->setBackgroundColor(UIColor::whiteColor());
    frameBG->layer()->setCornerRadius(4);
    frameBG->layer()->setBorderWidth(0.5);
    frameBG->layer()->setBorderColor(colorFromHexString("#dadada"));
    addSubview(frameBG);
    innerFrameLogo = std::make_shared<UIImageView>(CGRectMake(22, 20, 20, 20));
    innerFrameLogo->setImage(UIImage::imageNamed("callAnswerPen.png"));
    addSubview(innerFrameLogo);
    titleLabel = std::make_shared<UILabel>(CGRectMake(50, 10, 250, 40));
    titleLabel->setFont(UIFont::systemFontOfSize(15));
    titleLabel->setText("我来回答");
    addSubview(titleLabel);
    seperateLine = std::make_shared<UIView>(CGRectMake(0, 0, 320, 1));
    addSubview(seperateLine);
}

void YVCallAnswerView::awakeFromNib() {
    setBackgroundColor(UIColor::clearColor());
    titleLabel->setTextColor(colorFromHexString("#999999"));
    seperateLine->setBackgroundColor(colorFromHexString("#bebebe"));
    CGRect line = seperateLine->frame();
    seperateLine->setFrame({line.origin, {line.size.width, 0.5}});
    addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>(self<YVCallAnswerView>(), &YVCallAnswerView::doTapThing));
}

void YVCallAnswerView::setTitle(const std::string& title) { titleLabel->setText(title); }

void YVCallAnswerView::footerViewStyle() {
    setBackgroundColor(colorFromHexString("#f1f1f1"));
    seperateLine->setHidden(true);
    CGRect f = frameBG->frame();
    frameBG->setFrame(CGRectMake(5, f.origin.y, 310, f.size.height));
    // The shift is a transform, not a frame change, so a second call gives the same result: the
    // logo built at x 22 shows at 17 and does not move on to 12.
    innerFrameLogo->setTransform(CGAffineTransformMakeTranslation(-5, 0));
    titleLabel->setTransform(CGAffineTransformMakeTranslation(-5, 0));
}

void YVCallAnswerView::doTapThing() {
    auto d = delegate.lock();
    // The cast of an expired or unset delegate gives null, as does one of another type, and the
    // tap is then ignored.
    if (auto target = dynamic_cast<YVCallAnswerViewDelegate*>(d.get())) target->onCallAnswer();
}
