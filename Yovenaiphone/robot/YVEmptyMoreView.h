#pragma once
// The similar-questions pointer, shown when the robot found nothing but the community did: an
// icon, "没找到您想要的答案？" and the button "查看更多悠维社区相似问题 ", whose tap calls the
// page's emptyMoreSeeMore. The page makes it 70 high. It sends no report.
#include <memory>

#include "Yovenaiphone/robot/YVQACardView.h"

class UIButton;

class YVEmptyMoreView : public YVQACardView {
public:
    using YVQACardView::YVQACardView;
    void build() override;

    std::shared_ptr<UIButton> moreButton;
    void seeMore() override;
};
