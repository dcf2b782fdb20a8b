#include "Yovenaiphone/detail/YVSimilarQuestionFooterView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/detail/YVSingleSinilarQuestionView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"

void YVSimilarQuestionFooterView::setupView() {
    for (auto& v : subviews()) v->removeFromSuperview();
    setBackgroundColor(UIColor::whiteColor());
    layer()->setCornerRadius(4);
    layer()->setMasksToBounds(true);
    const double width = frame().size.width;
    titleLabel = std::make_shared<UILabel>(CGRectMake(10, 0, 200, kTitleHeight));
    titleLabel->setFont(UIFont::boldSystemFontOfSize(16));
    titleLabel->setTextColor(colorFromHexString("#333333"));
    titleLabel->setText("相关知识");
    addSubview(titleLabel);
    moreBtn = UIButton::buttonWithType(UIButtonType::Custom);
    moreBtn->setFrame(CGRectMake(width - 60, 0, 60, kTitleHeight));
    moreBtn->setTitle("更多", UIControlStateNormal);
    moreBtn->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
    moreBtn->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    moreBtn->addTarget(self<YVSimilarQuestionFooterView>(), &YVSimilarQuestionFooterView::moreClick,
                       UIControlEventTouchUpInside);
    addSubview(moreBtn);
    double y = kTitleHeight;
    for (size_t i = 0; i < similarQuestionArray.size() && i < kMaxRows; ++i) {
        auto row = YVSingleSinilarQuestionView::loadFromInterfaceFile();
        row->initViewWithQuestion(similarQuestionArray[i]);
        const CGRect f = row->frame();
        row->setFrame(CGRectMake(0, y, width, f.size.height));
        addSubview(row);
        y += f.size.height;
    }
    const CGRect f = frame();
    setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, y));
}

void YVSimilarQuestionFooterView::moreClick() {
    NSNotificationCenter::defaultCenter().postNotificationName(kShowAllSimilarNotification);
}
