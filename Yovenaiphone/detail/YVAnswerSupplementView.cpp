/*
 * Stacks a follow-up's text, pictures, time and separator from top to bottom. tempLastItemY is the
 * running lower edge: each step places its view there and moves it on, so the order of the steps
 * is the layout, and its last value becomes the view's height. The text view, picture row and
 * separator are made anew on each initData, while the time label is kept and only moved.
 */
#include "Yovenaiphone/detail/YVAnswerSupplementView.h"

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

std::shared_ptr<YVAnswerSupplementView> YVAnswerSupplementView::loadFromInterfaceFile() {
    // The height of 60 is just a start value that initData replaces.
    return yv::loadFromInterfaceFile<YVAnswerSupplementView>(CGRectMake(0, 0, 320, 60));
}

YVAnswerSupplementView::YVAnswerSupplementView(yv::InterfaceFile file) : UIView(file.frame) {
    setBackgroundColor(UIColor::clearColor());
    timeLabel = std::make_shared<UILabel>(CGRectMake(kTextLeft, 0, 150, 14));
    timeLabel->setFont(UIFont::systemFontOfSize(11));
    addSubview(timeLabel);
}

// Works before or after initData: the stored flag is applied when the separator is made, and a
// separator that already exists is changed at once.
void YVAnswerSupplementView::setJudgeLastSupplement(bool value) {
    judgeLastSupplement = value;
    if (supplementBreakLine) supplementBreakLine->setHidden(value);
}

void YVAnswerSupplementView::initData(const std::shared_ptr<YVQuestionDetailAnswerFollowUp>& followUp) {
    // A null follow-up leaves the earlier content and height untouched.
    if (!followUp) return;
    tempLastItemY = 0;
    std::string text = (followUp->ask ? "追问：" : "补充：") + followUp->content.value_or("");
    // The old view is taken out first, otherwise a second call would draw two texts over each
    // other.
    if (contentTextView) contentTextView->removeFromSuperview();
    contentTextView = std::make_shared<YVContentTextView>(CGRectMake(kTextLeft, 0, kTextWidth, 20));
    contentTextView->initDataWithFixedWidthWithContentWithFont(static_cast<int>(kTextWidth), text,
                                                               UIFont::systemFontOfSize(15));
    contentTextView->setTextColor(colorFromHexString("#666666"));
    // Worked example for a text 18 high without pictures: text at 5, edge at 23, time at 20, edge
    // at 20 + 14 + 8 = 42, separator there, final height 42.5.
    tempLastItemY += 5;
    CGRect t = contentTextView->frame();
    contentTextView->setFrame(CGRectMake(kTextLeft, tempLastItemY, t.size.width, t.size.height));
    t = contentTextView->frame();
    addSubview(contentTextView);
    tempLastItemY += static_cast<float>(t.size.height);

    // Pictures just posted from the device come as data, the service's as ids.
    if (imageArrayView) imageArrayView->removeFromSuperview();
    imageArrayView = nullptr;
    const bool fakePictures = followUp->fake && followUp->hasFakeImage();
    // The two sources never mix: a follow-up marked fake but without picture data gets no row,
    // even if it has ids.
    if (fakePictures || (!followUp->fake && followUp->hasImage())) {
        tempLastItemY -= 1;
        imageArrayView = std::make_shared<YVImageArrayView>(CGRectMake(t.origin.x, tempLastItemY, t.size.width, 44));
        // Adds the row's height and a gap of 7. The height is read before the row is filled, so a
        // size change made by filling would not move the views below.
        tempLastItemY += static_cast<float>(imageArrayView->frame().size.height + 7);
        if (fakePictures)
            imageArrayView->initFakeData(followUp->fakeImageDatas);
        else
            imageArrayView->initData(followUp->image);
        addSubview(imageArrayView);
    }

    timeLabel->setText(YVDateFormatter::getTimeString(followUp->time));
    timeLabel->setBackgroundColor(UIColor::clearColor());
    // Pulls the time 3 points up towards the text or pictures above it.
    tempLastItemY -= 3;
    const CGRect tl = timeLabel->frame();
    timeLabel->setFrame(CGRectMake(t.origin.x, tempLastItemY, tl.size.width, tl.size.height));
    timeLabel->setTextColor(colorFromHexString("#bec2c7"));
    tempLastItemY += static_cast<float>(tl.size.height + 8);

    if (supplementBreakLine) supplementBreakLine->removeFromSuperview();
    const double lineLeft = timeLabel->frame().origin.x;
    // With the left edge at 58 the width is 320 - 58 - 15 = 247, so the line ends at 305.
    supplementBreakLine =
        std::make_shared<UIImageView>(CGRectMake(lineLeft, tempLastItemY, std::floor(320 - lineLeft - 15), 0.5));
    supplementBreakLine->setImage(UIImage::imageNamed("supplementBreakLine"));
    supplementBreakLine->setBackgroundColor(colorFromHexString("#e5e5e5"));
    // The separator is new on each call, so the stored flag has to be applied again.
    supplementBreakLine->setHidden(judgeLastSupplement);
    addSubview(supplementBreakLine);
    tempLastItemY += 0.5f;

    // Only the height changes; position and width stay as the owner set them.
    CGRect f = frame();
    setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, tempLastItemY));
}
