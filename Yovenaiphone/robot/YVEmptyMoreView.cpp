#include "Yovenaiphone/robot/YVEmptyMoreView.h"

YVEmptyMoreView::YVEmptyMoreView(const CGRect& frame) : YVQACardView(frame) {
    showLines("悠维社区里有相似的问题", {}, true, "看看大家的相似问题");
    CGRect f = this->frame();
    f.size.height = frame.size.height;  // the page gives it its height
    setFrame(f);
}

void YVEmptyMoreView::seeMoreClicked() {
    if (auto d = delegate()) d->emptyMoreSeeMore();
}
