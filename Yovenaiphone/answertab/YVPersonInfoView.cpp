/*
 * Builds the 320 by 83 point user card in code: the avatar with two text lines on the left, two
 * caption-over-number columns on the right and a thin line along the bottom. The constructor
 * creates and places the views and sets the two captions; awakeFromNib then adds the remaining
 * colours and the shadow. Name, level and both numbers get no text here, so the holder of the card
 * fills them through its public fields.
 */
#include "Yovenaiphone/answertab/YVPersonInfoView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "Yovenaiphone/widgets/YVLevelBadge.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UILabel.h"

std::shared_ptr<YVPersonInfoView> YVPersonInfoView::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<YVPersonInfoView>(CGRectMake(0, 0, 320, kHeight));
}

// The plain frame constructor leaves the view fields null; code that fills the labels needs a card
// made through this one.
YVPersonInfoView::YVPersonInfoView(yv::InterfaceFile file) : UIView(file.frame) {
    setBackgroundColor(UIColor::whiteColor());
    // The avatar ends at x 68 (14 + 54). The texts run from 80 to 190, exactly where the first
    // number column starts, so widening them means moving the columns too.
    userImg = std::make_shared<YVImageView>(CGRectMake(14, 14, 54, 54));
    addSubview(userImg);
    nameLabel = yv::makeLabel({.font = UIFont::systemFontOfSize(16),
                               .frame = CGRectMake(80, 18, 110, 22),
                               .alignment = NSTextAlignment::Left,
                               .parent = this});
    nameLabel->setTextColor(colorWithRGBHex(0x333333));
    levelLabel = yv::makeLabel({.font = UIFont::systemFontOfSize(13),
                                .frame = CGRectMake(80, 44, 110, 18),
                                .alignment = NSTextAlignment::Left,
                                .parent = this});
    levelLabel->setTextColor(colorFromHexString(kYVLevelGreen));
    title1Label = yv::makeLabel({.font = UIFont::systemFontOfSize(12),
                                 .frame = CGRectMake(190, 14, 60, 18),
                                 .alignment = NSTextAlignment::Center,
                                 .parent = this});
    title1Label->setText("今日回答");
    todayAnswerLabel = yv::makeLabel({.font = UIFont::systemFontOfSize(22),
                                      .frame = CGRectMake(190, 36, 60, 30),
                                      .alignment = NSTextAlignment::Center,
                                      .parent = this});
    // The second column spans 252 to 316: 2 points after the first one ends (190 + 60) and 4 short
    // of the card's edge.
    title2Label = yv::makeLabel({.font = UIFont::systemFontOfSize(12),
                                 .frame = CGRectMake(252, 14, 64, 18),
                                 .alignment = NSTextAlignment::Center,
                                 .parent = this});
    title2Label->setText("今日排名");
    rankCountLabel = yv::makeLabel({.font = UIFont::systemFontOfSize(22),
                                    .frame = CGRectMake(252, 36, 64, 30),
                                    .alignment = NSTextAlignment::Center,
                                    .parent = this});
    // With kHeight 83 the line covers y 81 to 83. It has no colour until awakeFromNib.
    seperateLine = std::make_shared<UIView>(CGRectMake(0, kHeight - 2, 320, 2));
    addSubview(seperateLine);
}

// Uses the labels and the line without null checks, so it must run after the constructor that
// creates them.
void YVPersonInfoView::awakeFromNib() {
    title1Label->setTextColor(colorFromHexString("#8591a0"));
    title2Label->setTextColor(colorFromHexString("#8591a0"));
    todayAnswerLabel->setTextColor(colorFromHexString("#3392d9"));
    rankCountLabel->setTextColor(colorFromHexString("#3392d9"));
    seperateLine->setBackgroundColor(colorWithRGBHex(0x0C82DA));
    CALayer& l = *layer();
    // The shadow falls below the card, outside its bounds; clipping the card to its bounds would
    // hide it.
    l.setShadowOffset(CGSizeMake(0, 2));
    l.setShadowRadius(2);
    l.setShadowOpacity(0.5);
    l.setShadowColor(UIColor::darkGrayColor());
}
