#include "Yovenaiphone/cover/YVSTopWorldHeaderView.h"

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"

void YVSTopWorldHeaderView::initHeader() {
    // Once per header: every reuse used to stack one more 320 × 275 picture over the others.
    if (banner_) return;
    banner_ = std::make_shared<UIImageView>(CGRectMake(0, -199, 320, 275));
    banner_->setImage(UIImage::imageNamed(kBannerPicture));
    addSubview(banner_);
}
