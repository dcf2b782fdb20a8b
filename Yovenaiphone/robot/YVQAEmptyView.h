#pragma once
// The nothing-found card: "您的问题暂时没有答案", "快向大家提问吧", a picture and, on a grey bar
// under it, the button " 向悠维社区求助", whose tap calls the page's ask with no sender. The page
// places it below the title card over the rest of the screen, with a clear background; the
// card clips its content. It sends no report.
#include <memory>

#include "Yovenaiphone/robot/YVQACardView.h"

class UILabel;
class UIButton;

class YVQAEmptyView : public YVQACardView {
public:
    static constexpr double kPictureSide = 138;

    using YVQACardView::YVQACardView;
    void build() override;

    std::shared_ptr<UILabel> infoLabel;
    std::shared_ptr<UILabel> detailLabel;
    std::shared_ptr<UIButton> askButton;

    void ask();
};
