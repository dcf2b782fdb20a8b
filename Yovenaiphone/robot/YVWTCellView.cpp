/*
 * Shows one world record as a large panel that sizes itself to its content. The owner calls build
 * once to create the subviews, then updateContent to fill them; the latter works downwards, as the
 * picture decides the text's top, the text's fitted height decides the strip's top, and the strip
 * decides the panel's height. The record is kept so that a later tap can hand it to the card,
 * which is held weakly.
 */
#include "Yovenaiphone/robot/YVWTCellView.h"

#include <algorithm>
#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVQACardView.h"
#include "Yovenaiphone/robot/YVRobotLinks.h"
#include "Yovenaiphone/robot/YVWorldTopView.h"
#include "Yovenaiphone/widgets/YVImageButton.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

// Breaks are dropped and not replaced by a space, so "a\r\nb" becomes "ab". Missing content gives
// an empty text.
std::string YVWTCellView::cleanContent(const std::optional<std::string>& content) {
    std::string text = content.value_or("");
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

YVWTCellView::YVWTCellView(const CGRect& frame) : UIView(frame) {
    setBackgroundColor(UIColor::whiteColor());
    layer()->setCornerRadius(4);
    setClipsToBounds(true);
}

// The panel must already be held by a shared pointer, because it registers itself as a target
// here. Widths are taken from the frame at this moment, so the frame has to be set beforehand. A
// second call would stack another set of subviews on the first.
void YVWTCellView::build(const std::shared_ptr<YVWorldTopView>& card) {
    delegate = card;
    const double W = frame().size.width;
    titleLabel = std::make_shared<UILabel>(CGRectMake(10, 16, W - 20, 16));
    titleLabel->setFont(UIFont::boldSystemFontOfSize(16));
    titleLabel->setTextColor(colorFromHexString("#333333"));
    titleLabel->setBackgroundColor(UIColor::clearColor());
    addSubview(titleLabel);
    infoImgView = std::make_shared<YVImageButton>(CGRectMake(10, 45, W - 20, 135));
    infoImgView->setBackgroundColor(colorFromHexString("#f1f1f1"));
    // With interaction off, the picture does not swallow touches and a tap on it reaches the
    // panel's recognizer.
    infoImgView->setUserInteractionEnabled(false);
    // Aspect fill lets a picture overflow its box; clipping cuts off the excess.
    infoImgView->setClipsToBounds(true);
    infoImgView->imageView()->setContentMode(UIViewContentMode::ScaleAspectFill);
    addSubview(infoImgView);
    infoLabel = std::make_shared<UILabel>(CGRectMake(10, 193, W - 20, 45));
    infoLabel->setNumberOfLines(2);
    infoLabel->setFont(UIFont::systemFontOfSize(16));
    infoLabel->setTextColor(colorFromHexString("#666666"));
    infoLabel->setBackgroundColor(UIColor::clearColor());
    addSubview(infoLabel);
    infoView = std::make_shared<UIView>(CGRectMake(0, 251, W, YVQACardView::kInfoHeight));
    infoView->setBackgroundColor(colorFromHexString("#fbfbfb"));
    lineImgView = std::make_shared<UIImageView>(CGRectMake(0, 0, W, 0.5));
    lineImgView->setBackgroundColor(colorFromHexString("#dadada"));
    infoView->addSubview(lineImgView);
    moreBtn = UIButton::buttonWithType(UIButtonType::Custom);
    moreBtn->setFrame(CGRectMake(205, 9, 100, 20));
    moreBtn->setTitle("了解详情", UIControlStateNormal);
    moreBtn->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    moreBtn->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
    moreBtn->setBackgroundColor(UIColor::clearColor());
    moreBtn->setImage(UIImage::imageNamed(YVQACardView::kArrowRight), UIControlStateNormal);
    YVQACardView::placeArrowAfterTitle(*moreBtn, moreBtn->frame().size.width - 13);
    moreBtn->addTarget(self<YVWTCellView>(), &YVWTCellView::itemClick, UIControlEventTouchUpInside);
    infoView->addSubview(moreBtn);
    addSubview(infoView);
    // The recognizer covers the rest of the panel and shares the button's action, so both ways of
    // tapping open the same record.
    addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(self<YVWTCellView>(), &YVWTCellView::itemClick));
}

void YVWTCellView::updateContent(const std::shared_ptr<YVTopWorldItem>& record) {
    currentItem = record;
    // A null record replaces the current one but leaves the labels, picture and height as they
    // were.
    if (!record) return;
    titleLabel->setText(record->title.value_or(""));
    double top = 193;
    if (YVRobotHasText(record->image)) {
        // Shown again explicitly, since an earlier record without a picture may have hidden it.
        infoImgView->setHidden(false);
        infoImgView->setImageWithURL(*record->image, UIImage::imageNamed("qaworldbig.png"));
    } else {
        infoImgView->setHidden(true);
        // The text moves up to where the picture would have begun.
        top = 45;
    }
    infoLabel->setAttributedText(yv::AttributedText{yv::TextRun{cleanContent(record->content), nullptr, nullptr}}, 2);
    // Measured only after the text is set, at the label's present width; the two-line limit from
    // build caps the result. A fitted height of 41 puts the strip at 193 + 41 + 13 = 247 with a
    // picture, or at 99 without one.
    CGRect t = infoLabel->frame();
    t.origin.y = top;
    t.size.height = std::ceil(infoLabel->sizeThatFits(CGSizeMake(t.size.width, 10000)).height);
    infoLabel->setFrame(t);
    CGRect s = infoView->frame();
    s.origin.y = CGRectGetMaxY(t) + 13;
    infoView->setFrame(s);
    // Origin and width stay as the owner placed them, so anything below the panel has to be
    // positioned from its new height.
    CGRect f = frame();
    f.size.height = s.origin.y + YVQACardView::kInfoHeight;
    setFrame(f);
}

void YVWTCellView::itemClick() {
    // Once the card is gone, a tap does nothing and is not counted.
    auto card = delegate.lock();
    if (!card) return;
    card->itemClick(currentItem);
    YVStatisticsManager::buttonClickedAtPageExtra("worldTopCellClicked", YVQACardView::kStatisticsPage, std::nullopt);
}
