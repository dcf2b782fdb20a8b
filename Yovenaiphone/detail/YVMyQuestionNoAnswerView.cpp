/*
 * Builds the two-line note on a rounded white box in code, at fixed positions inside 320 × 80, and
 * can swap its wording.
 */
#include "Yovenaiphone/detail/YVMyQuestionNoAnswerView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVSecondaryText.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UILabel.h"

std::shared_ptr<YVMyQuestionNoAnswerView> YVMyQuestionNoAnswerView::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<YVMyQuestionNoAnswerView>(CGRectMake(0, 0, 320, 80));
}

// The box leaves a 5-point margin on each side (5 + 310 + 5 = 320, 5 + 70 + 5 = 80). The labels
// are children of this view, not of the box, so their frames count from the view's corner; they
// are added after the box and therefore draw over it.
YVMyQuestionNoAnswerView::YVMyQuestionNoAnswerView(yv::InterfaceFile file) : UIView(file.frame) {
    setBackgroundColor(UIColor::clearColor());
    bgView = std::make_shared<UIView>(CGRectMake(5, 5, 310, 70));
    bgView->setBackgroundColor(UIColor::whiteColor());
    addSubview(bgView);
    const yv::LabelOptions waitLook{.font = UIFont::systemFontOfSize(14),
                                    .color = colorFromHexString(kYVSecondaryTextGrey),
                                    .alignment = NSTextAlignment::Center,
                                    .parent = this};
    label1 = yv::makeLabel(waitLook, {.text = "您的问题还没有人回答，", .frame = CGRectMake(15, 18, 290, 20)});
    label2 = yv::makeLabel(waitLook, {.text = "耐心等一等，答案很快就来~", .frame = CGRectMake(15, 42, 290, 20)});
}

// Needs the box the constructor makes, so it can only run on a finished object.
void YVMyQuestionNoAnswerView::awakeFromNib() { bgView->layer()->setCornerRadius(5); }

void YVMyQuestionNoAnswerView::forOtherPeopleQuestion() {
    label1->setText("这个问题现在还没人回答,");
    label2->setText("来做第一个回答者吧~");
}
