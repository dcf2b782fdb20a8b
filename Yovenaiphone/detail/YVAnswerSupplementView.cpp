#include "Yovenaiphone/detail/YVAnswerSupplementView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/detail/YVContentTextView.h"
#include "Yovenaiphone/detail/YVImageArrayView.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

std::shared_ptr<YVAnswerSupplementView> YVAnswerSupplementView::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<YVAnswerSupplementView>(CGRectMake(0, 0, 250, 60));
}

YVAnswerSupplementView::YVAnswerSupplementView(yv::InterfaceFile file) : UIView(file.frame) {
    setBackgroundColor(UIColor::clearColor());
    timeLabel = std::make_shared<UILabel>(CGRectMake(5, 0, 150, 14));
    timeLabel->setFont(UIFont::systemFontOfSize(11));
    timeLabel->setTextColor(colorFromHexString("#bec2c7"));
    addSubview(timeLabel);
    supplementBreakLine = std::make_shared<UIImageView>(CGRectMake(5, 0, 240, 0.5));
    supplementBreakLine->setImage(UIImage::imageNamed("supplementBreakLine"));
    supplementBreakLine->setBackgroundColor(colorFromHexString("#e5e5e5"));
    addSubview(supplementBreakLine);
}

void YVAnswerSupplementView::setJudgeLastSupplement(bool value) {
    judgeLastSupplement = value;
    supplementBreakLine->setHidden(value);
}

void YVAnswerSupplementView::initData(const std::shared_ptr<YVQuestionDetailAnswerFollowUp>& followUp) {
    if (!followUp) return;
    double y = 8;
    if (contentTextView) contentTextView->removeFromSuperview();
    contentTextView = std::make_shared<YVContentTextView>(CGRectMake(5, y, kTextWidth, 20));
    std::string text = (followUp->ask ? "追问：" : "补充：") + followUp->content.value_or("");
    contentTextView->initDataWithFixedWidthWithContentWithFont(static_cast<int>(kTextWidth), text,
                                                               UIFont::systemFontOfSize(14));
    contentTextView->setTextColor(colorFromHexString(followUp->ask ? "#e5843e" : "#666666"));
    addSubview(contentTextView);
    y += contentTextView->frame().size.height - 4;

    if (imageArrayView) imageArrayView->removeFromSuperview();
    imageArrayView = nullptr;
    const bool fake = followUp->fake && followUp->hasFakeImage();
    if (fake || (!followUp->fake && followUp->hasImage())) {
        imageArrayView = std::make_shared<YVImageArrayView>(CGRectMake(5, y, kTextWidth, 44));
        if (fake)
            imageArrayView->initFakeData(followUp->fakeImageDatas);
        else
            imageArrayView->initData(followUp->image);
        addSubview(imageArrayView);
        y += 44;
    }

    timeLabel->setText(YVDateFormatter::getTimeString(followUp->time));
    CGRect t = timeLabel->frame();
    timeLabel->setFrame(CGRectMake(t.origin.x, y, t.size.width, t.size.height));
    y += t.size.height + 8;
    CGRect l = supplementBreakLine->frame();
    supplementBreakLine->setFrame(CGRectMake(l.origin.x, y, l.size.width, 0.5));
    y += 0.5;
    CGRect f = frame();
    setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, y));
}
