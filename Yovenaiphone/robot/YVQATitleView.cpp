#include "Yovenaiphone/robot/YVQATitleView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UILabel.h"

YVQATitleView::YVQATitleView(const CGRect& frame) : UIView(frame) {
    setBackgroundColor(UIColor::whiteColor());
    layer()->setCornerRadius(4);
    titleLabel = std::make_shared<UILabel>(CGRectMake(10, 0, frame.size.width - 20, frame.size.height));
    titleLabel->setFont(UIFont::boldSystemFontOfSize(16));
    titleLabel->setTextColor(colorFromHexString("#333333"));
    addSubview(titleLabel);
}

std::shared_ptr<YVQATitleView> YVQATitleView::loadFromNib() {
    auto view = std::make_shared<YVQATitleView>(CGRectMake(0, 0, 310, 44));
    view->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(view, &YVQATitleView::tapped));
    return view;
}

void YVQATitleView::updateWithTitle(const std::string& title) { titleLabel->setText(title); }

void YVQATitleView::tapped() {
    if (auto d = delegate.lock()) d->titleClick();
}
