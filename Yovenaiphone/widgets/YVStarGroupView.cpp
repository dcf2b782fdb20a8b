/*
 * Lays out a row of stars and spreads one rating over them. Changing the total replaces the stars
 * with unlit ones, so the rate has to be set again afterwards.
 */
#include "Yovenaiphone/widgets/YVStarGroupView.h"

#include <algorithm>

YVStarGroupView::YVStarGroupView(const CGRect& frame) : UIView(frame) { initStarGroup(); }

YVStarGroupView::YVStarGroupView(yv::InterfaceFile file) : UIView(file.frame) {}

void YVStarGroupView::initStarGroup() {
    for (auto& star : starGroupArray) star->removeFromSuperview();
    starGroupArray.clear();
    setStarTotal(kDefaultStars);
}

void YVStarGroupView::setStarTotal(int64_t n) {
    // Stars of an earlier total would stay on screen under the new ones.
    for (auto& star : starGroupArray) star->removeFromSuperview();
    starGroupArray.clear();
    // A negative total counts as 0 and leaves an empty row of width 0.
    n = std::max<int64_t>(n, 0);
    maxStarNum = n;
    for (int64_t i = 0; i < n; ++i) {
        auto star = std::make_shared<YVStarView>(CGRectMake(11.0 * static_cast<double>(i), 0, 10, 9));
        addSubview(star);
        starGroupArray.push_back(star);
    }
    CGRect f = frame();
    // The n − 1 are the one-point gaps between stars; the frame's origin and height stay.
    f.size.width = n > 0 ? 10.0 * static_cast<double>(n) + static_cast<double>(n - 1) : 0;
    setFrame(f);
}

// A rate of 3.4 gives stars 0 to 2 the value 1, star 3 about 0.4 and star 4 the value 0.
void YVStarGroupView::setStarRate(double rate) {
    for (size_t i = 0; i < starGroupArray.size(); ++i) {
        const double k = static_cast<double>(i);
        double v = 0;
        if (k + 1 <= rate)
            v = 1;
        else if (k < rate && rate < k + 1)
            v = rate - k;
        starGroupArray[i]->setValue(v);
    }
}
