#include "Yovenaiphone/robot/YVQACardView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"

YVQACardView::YVQACardView(const CGRect& frame) : UIView(frame) {
    setBackgroundColor(UIColor::whiteColor());
    layer()->setCornerRadius(4);
}

void YVQACardView::showLines(const std::string& heading, const std::vector<std::string>& lines, bool seeMore,
                             const std::string& seeMoreTitle) {
    for (auto& v : contents_) v->removeFromSuperview();
    contents_.clear();
    const double width = frame().size.width;
    auto title = std::make_shared<UILabel>(CGRectMake(10, 6, width - 20, kHeadingHeight - 10));
    title->setFont(UIFont::boldSystemFontOfSize(15));
    title->setText(heading);
    addSubview(title);
    contents_.push_back(title);
    double y = kHeadingHeight;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame(CGRectMake(10, y, width - 20, kLineHeight));
        button->setTag(static_cast<int64_t>(i));
        button->setTitle(lines[i], UIControlStateNormal);
        button->setTitleColor(colorFromHexString("#333333"), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
        button->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Left);
        button->addTarget(self<YVQACardView>(), &YVQACardView::lineTapped, UIControlEventTouchUpInside);
        addSubview(button);
        contents_.push_back(button);
        y += kLineHeight;
    }
    if (seeMore) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame(CGRectMake(10, y, width - 20, kSeeMoreHeight));
        button->setTitle(seeMoreTitle, UIControlStateNormal);
        button->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
        button->addTarget(self<YVQACardView>(), &YVQACardView::seeMoreTapped, UIControlEventTouchUpInside);
        addSubview(button);
        contents_.push_back(button);
        y += kSeeMoreHeight;
    }
    CGRect f = frame();
    f.size.height = y + kBottomMargin;
    setFrame(f);
}

void YVQACardView::lineTapped(UIButton* button) {
    if (button) rowClicked(static_cast<size_t>(button->tag()));
}

void YVQACardView::seeMoreTapped() { seeMoreClicked(); }
