#include "Yovenaiphone/detail/YVMyQuestionNoAnswerView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UILabel.h"

std::shared_ptr<YVMyQuestionNoAnswerView> YVMyQuestionNoAnswerView::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<YVMyQuestionNoAnswerView>(CGRectMake(0, 0, 320, 80));
}

YVMyQuestionNoAnswerView::YVMyQuestionNoAnswerView(yv::InterfaceFile file) : UIView(file.frame) {
    setBackgroundColor(UIColor::clearColor());
    bgView = std::make_shared<UIView>(CGRectMake(5, 5, 310, 70));
    bgView->setBackgroundColor(UIColor::whiteColor());
    addSubview(bgView);
    auto label = [&](double y, const char* text) {
        auto l = std::make_shared<UILabel>(CGRectMake(15, y, 290, 20));
        l->setFont(UIFont::systemFontOfSize(14));
        l->setTextColor(colorFromHexString("#999999"));
        l->setTextAlignment(NSTextAlignment::Center);
        l->setText(text);
        addSubview(l);
        return l;
    };
    label1 = label(18, "您的问题还没有人回答,");
    label2 = label(42, "耐心等一等，答案很快就来~");
}

void YVMyQuestionNoAnswerView::awakeFromNib() { bgView->layer()->setCornerRadius(5); }

void YVMyQuestionNoAnswerView::forOtherPeopleQuestion() {
    label1->setText("这个问题现在还没人回答,");
    label2->setText("来做第一个回答者吧~");
}
