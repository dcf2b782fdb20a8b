/*
 * Lays a transparent label over the whole banner and passes each tap to a weakly held delegate.
 */
#include "Yovenaiphone/games/YVFestivalView.h"

#include "platform/uikit/UIGestureRecognizer.h"

// Makes the label without attaching it; create does that, so the constructor alone gives a banner
// without name or taps.
YVFestivalView::YVFestivalView(const CGRect& frame) : UIView(frame) {
    nameLabel = std::make_shared<UILabel>(CGRectMake(0, 0, frame.size.width, frame.size.height));
    nameLabel->setBackgroundColor(UIColor::clearColor());
    nameLabel->setTextAlignment(NSTextAlignment::Center);
}

std::shared_ptr<YVFestivalView> YVFestivalView::create(const CGRect& frame) {
    auto banner = std::make_shared<YVFestivalView>(frame);
    // The recognizer's target must be owned already.
    banner->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(banner, &YVFestivalView::doTap));
    banner->addSubview(banner->nameLabel);
    return banner;
}

void YVFestivalView::doTap() {
    if (auto d = delegate()) d->festivalViewDidTap();
}
