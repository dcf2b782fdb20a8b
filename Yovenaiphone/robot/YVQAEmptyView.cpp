/*
 * Lays out the card for a question without an answer and hands its button's tap to the page.
 * build() works from top to bottom: two centred labels at fixed heights, then the picture, placed
 * by the second label's frame, then the grey bar, placed by the picture's bottom edge. The frames
 * are computed from the width the card has when build() runs, so its frame has to be set before
 * that.
 */
#include "Yovenaiphone/robot/YVQAEmptyView.h"

#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

void YVQAEmptyView::build() {
    const double w = frame().size.width;
    // Both labels take these options, so a change here alters the two together; text, font, colour
    // and frame are given for each one separately.
    const yv::LabelOptions emptyViewLabelLook{.alignment = NSTextAlignment::Center,
                                              .background = UIColor::clearColor(),
                                              .shadowColor = colorWithRGBHex(0xf7f7f7),
                                              .shadowOffset = CGSizeMake(0, 1)};
    infoLabel = yv::makeLabel(emptyViewLabelLook, {.text = YVLocalizedString("您的问题暂时没有答案"),
                                                   .font = UIFont::boldSystemFontOfSize(22),
                                                   .color = colorFromHexString("#999999"),
                                                   .frame = CGRectMake(0, 25, w, 25)});
    addSubview(infoLabel);
    detailLabel = yv::makeLabel(emptyViewLabelLook, {.text = YVLocalizedString("快向大家提问吧"),
                                                     .font = UIFont::boldSystemFontOfSize(15),
                                                     .color = colorFromHexString("#cccccc"),
                                                     .frame = CGRectMake(0, 56, w, 25)});
    addSubview(detailLabel);

    auto picture = std::make_shared<UIImageView>(UIImage::imageNamed("qaEmptyImg.png"));
    // The second label ends at 56 + 25 = 81, so the picture starts at 101 and, being 138 high,
    // ends at 239, where the bar begins. Moving that label moves the picture and the bar with it.
    const double pictureTop = detailLabel->frame().origin.y + detailLabel->frame().size.height + 20;
    // Rounding down keeps the left edge on a whole point: a width of 375 gives 118.5, which
    // becomes 118.
    picture->setFrame(CGRectMake(std::floor((w - kPictureSide) / 2), pictureTop, kPictureSide, kPictureSide));
    addSubview(picture);

    auto bar = std::make_shared<UIView>(CGRectMake(0, pictureTop + kPictureSide, w, 80));
    bar->setBackgroundColor(colorFromHexString("#f1f1f1"));
    askButton = UIButton::buttonWithType(UIButtonType::Custom);
    // These coordinates are the bar's, since the button becomes its subview; 40 points stay free
    // on either side.
    askButton->setFrame(CGRectMake(40, 2, w - 80, 38));
    askButton->layer()->setBorderColor(colorWithRGBHex(0x69b2e0));
    askButton->layer()->setBorderWidth(0.5);
    askButton->layer()->setCornerRadius(4);
    askButton->setBackgroundColor(colorWithRGBHex(0x4caaf1));
    askButton->setTitle(YVLocalizedString(" 向悠维社区求助"), UIControlStateNormal);
    askButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    askButton->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    askButton->setImage(UIImage::imageNamed("iconMsgAsk_white.png"), UIControlStateNormal);
    askButton->setImage(UIImage::imageNamed("iconMsgAsk_white.png"), UIControlStateHighlighted);
    askButton->addTarget(self<YVQAEmptyView>(), &YVQAEmptyView::ask, UIControlEventTouchUpInside);
    bar->addSubview(askButton);
    addSubview(bar);
}

void YVQAEmptyView::ask() {
    // Without a delegate the tap does nothing.
    if (auto d = delegate()) d->ask(nullptr);
}
