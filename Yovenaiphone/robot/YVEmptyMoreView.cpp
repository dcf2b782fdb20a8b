/*
 * Builds a fixed card of icon, prompt and link button, and passes the button's tap to the
 * delegate. Positions are set once in build(), so the card's frame needs its final width before
 * that call.
 */
#include "Yovenaiphone/robot/YVEmptyMoreView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

void YVEmptyMoreView::build() {
    const double w = frame().size.width;
    auto icon = std::make_shared<UIImageView>(UIImage::imageNamed("emptyMoreIcon.png"));
    icon->setFrame(CGRectMake(72, 15, 21, 18));
    addSubview(icon);
    auto label = std::make_shared<UILabel>(CGRectMake(100, 16, 140, 16));
    label->setText(YVLocalizedString("没找到您想要的答案？"));
    label->setFont(UIFont::systemFontOfSize(14));
    label->setTextColor(colorFromHexString("#cccccc"));
    addSubview(label);

    moreButton = UIButton::buttonWithType(UIButtonType::Custom);
    // The button starts where the label ends, at 16 + 16 = 32, and reaches down to 60.
    moreButton->setFrame(CGRectMake(0, label->frame().origin.y + label->frame().size.height, w, 28));
    moreButton->setTitle(YVLocalizedString("查看更多悠维社区相似问题 "), UIControlStateNormal);
    moreButton->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    moreButton->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
    moreButton->setBackgroundColor(UIColor::whiteColor());
    moreButton->setImage(UIImage::imageNamed(kArrowRight), UIControlStateNormal);
    // The arrow is placed after the title and image are set, because its position depends on the
    // title.
    YVQACardView::placeArrowAfterTitle(*moreButton, w - 60);
    moreButton->addTarget(self<YVEmptyMoreView>(), &YVEmptyMoreView::seeMore, UIControlEventTouchUpInside);
    addSubview(moreButton);
}

void YVEmptyMoreView::seeMore() {
    // Without a delegate the tap does nothing.
    if (auto d = delegate()) d->emptyMoreSeeMore();
}
