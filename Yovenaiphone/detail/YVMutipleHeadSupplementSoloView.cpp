/*
 * Lays out one supplement from top to bottom: text, optional pictures, time and optional break
 * line. tempLastItemY is the running y position that each step reads and advances, so the order of
 * the steps is the layout. The first and last flags choose the top margin and the break line and
 * therefore must be set before initData. A refill replaces the text, pictures and line but reuses
 * the time label.
 */
#include "Yovenaiphone/detail/YVMutipleHeadSupplementSoloView.h"

#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/detail/YVContentTextView.h"
#include "Yovenaiphone/widgets/YVImageArrayView.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

std::shared_ptr<YVMutipleHeadSupplementSoloView> YVMutipleHeadSupplementSoloView::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<YVMutipleHeadSupplementSoloView>(CGRectMake(0, 0, 320, 60));
}

YVMutipleHeadSupplementSoloView::YVMutipleHeadSupplementSoloView(yv::InterfaceFile file) : UIView(file.frame) {
    setBackgroundColor(UIColor::clearColor());
    checkView = std::make_shared<UIView>(CGRectMake(290, 10, 15, 15));
    addSubview(checkView);
    timeLabel = std::make_shared<UILabel>(CGRectMake(57, 0, 150, 14));
    timeLabel->setFont(UIFont::systemFontOfSize(11));
    addSubview(timeLabel);
}

void YVMutipleHeadSupplementSoloView::initData(const std::shared_ptr<YVQuestionDetailSupplement>& supplement) {
    checkView->setHidden(true);
    if (contentTextView) contentTextView->removeFromSuperview();
    // The height of 20 is only a start: the frame is read back after the text is set, and only its
    // position is then changed.
    contentTextView = std::make_shared<YVContentTextView>(CGRectMake(57, 0, 250, 20));
    contentTextView->initDataWithFixedWidthWithContentWithFont(
        250, supplement && supplement->content ? *supplement->content : std::string(), UIFont::systemFontOfSize(15));
    contentTextView->setTextColor(colorFromHexString("#666666"));
    CGRect t = contentTextView->frame();
    contentTextView->setFrame(CGRectMake(57, judgeFirstSupplement ? 10 : 5, t.size.width, t.size.height));
    addSubview(contentTextView);
    t = contentTextView->frame();
    // The position starts 5 points above the text's bottom edge. On a first supplement with text
    // 30 high, it is 10 + 30 - 5 = 35.
    tempLastItemY = static_cast<float>(t.origin.y + t.size.height - 5);

    if (imageArrayView) imageArrayView->removeFromSuperview();
    imageArrayView = nullptr;
    // Pictures take 10 points of gap and 44 of height, moving 35 to 89. Without them nothing is
    // reserved and the pointer stays null.
    if (supplement && !supplement->image.empty()) {
        tempLastItemY += 10;
        imageArrayView = std::make_shared<YVImageArrayView>(CGRectMake(t.origin.x, tempLastItemY, t.size.width, 44));
        tempLastItemY += 44;
        imageArrayView->initData(supplement->image);
        addSubview(imageArrayView);
    }

    tempLastItemY += 7;
    timeLabel->setText(YVDateFormatter::getTimeString(supplement ? supplement->time : std::nullopt));
    timeLabel->setBackgroundColor(UIColor::clearColor());
    timeLabel->setTextColor(colorFromHexString("#bec2c7"));
    CGRect time = timeLabel->frame();
    // The label sits 3 points above the running position, which still advances by the full label
    // height. From 35 without pictures: 42 after the gap, label at 39, then 56.
    timeLabel->setFrame(CGRectMake(t.origin.x, tempLastItemY - 3, time.size.width, time.size.height));
    tempLastItemY += static_cast<float>(time.size.height);

    tempLastItemY += 6;
    if (breakLine) breakLine->removeFromSuperview();
    breakLine = nullptr;
    if (!judgeLastSupplement) {
        double x = timeLabel->frame().origin.x;
        // Starting at x 57 the line is 320 - 57 - 15 = 248 wide, ending 15 points before the right
        // edge.
        breakLine = std::make_shared<UIImageView>(CGRectMake(x, tempLastItemY, std::trunc(320 - x - 15), 0.5));
        breakLine->setImage(UIImage::imageNamed("supplementBreakLine"));
        breakLine->setBackgroundColor(colorFromHexString("#e5e5e5"));
        addSubview(breakLine);
        tempLastItemY += 0.5F;
    }
    // The example ends at 62 + 0.5 + 1 = 63.5 with a break line and at 63 without. The stacking
    // view reads this height to place the next supplement.
    CGRect f = frame();
    setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, tempLastItemY + 1));
}
