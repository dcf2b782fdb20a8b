#include "Yovenaiphone/robot/YVQAEmptyView.h"

YVQAEmptyView::YVQAEmptyView(const CGRect& frame) : YVQACardView(frame) {
    showLines("暂时没有找到答案", {"去悠维社区问问大家吧"}, false);
    CGRect f = this->frame();
    f.size.height = frame.size.height;  // it fills the page below the title card
    setFrame(f);
}

void YVQAEmptyView::rowClicked(size_t) {
    if (auto d = delegate()) d->ask(nullptr);
}
