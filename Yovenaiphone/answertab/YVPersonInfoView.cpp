#include "Yovenaiphone/answertab/YVPersonInfoView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UILabel.h"

namespace {
std::shared_ptr<UILabel> personInfoLabel(UIView& parent, const CGRect& frame, double fontSize,
                                         NSTextAlignment alignment) {
    auto l = std::make_shared<UILabel>(frame);
    l->setFont(UIFont::systemFontOfSize(fontSize));
    l->setTextAlignment(alignment);
    parent.addSubview(l);
    return l;
}
}  // namespace

std::shared_ptr<YVPersonInfoView> YVPersonInfoView::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<YVPersonInfoView>(CGRectMake(0, 0, 320, kHeight));
}

YVPersonInfoView::YVPersonInfoView(yv::InterfaceFile file) : UIView(file.frame) {
    setBackgroundColor(UIColor::whiteColor());
    userImg = std::make_shared<YVImageView>(CGRectMake(14, 14, 54, 54));
    addSubview(userImg);
    nameLabel = personInfoLabel(*this, CGRectMake(80, 18, 110, 22), 16, NSTextAlignment::Left);
    nameLabel->setTextColor(colorWithRGBHex(0x333333));
    levelLabel = personInfoLabel(*this, CGRectMake(80, 44, 110, 18), 13, NSTextAlignment::Left);
    levelLabel->setTextColor(colorFromHexString("#8fc31f"));
    title1Label = personInfoLabel(*this, CGRectMake(190, 14, 60, 18), 12, NSTextAlignment::Center);
    title1Label->setText("今日回答");
    todayAnswerLabel = personInfoLabel(*this, CGRectMake(190, 36, 60, 30), 22, NSTextAlignment::Center);
    title2Label = personInfoLabel(*this, CGRectMake(252, 14, 64, 18), 12, NSTextAlignment::Center);
    title2Label->setText("今日排名");
    rankCountLabel = personInfoLabel(*this, CGRectMake(252, 36, 64, 30), 22, NSTextAlignment::Center);
    seperateLine = std::make_shared<UIView>(CGRectMake(0, kHeight - 2, 320, 2));
    addSubview(seperateLine);
}

void YVPersonInfoView::awakeFromNib() {
    title1Label->setTextColor(colorFromHexString("#8591a0"));
    title2Label->setTextColor(colorFromHexString("#8591a0"));
    todayAnswerLabel->setTextColor(colorFromHexString("#3392d9"));
    rankCountLabel->setTextColor(colorFromHexString("#3392d9"));
    seperateLine->setBackgroundColor(colorWithRGBHex(0x0C82DA));
    CALayer& l = *layer();
    l.setShadowOffset(CGSizeMake(0, 2));
    l.setShadowRadius(2);
    l.setShadowOpacity(0.5);
    l.setShadowColor(UIColor::darkGrayColor());
}
