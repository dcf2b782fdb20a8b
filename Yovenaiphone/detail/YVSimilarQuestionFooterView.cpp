/*
 * Stacks the card from top to bottom around one running y, rememberY: it starts under the title
 * bar, each row and the more bar are placed at it and push it down, and its last value becomes the
 * height of the view. The questions have to be stored before setupView is called, because the
 * setter only keeps them and lays nothing out. The rows answer their own taps, while the more
 * button comes back here and is passed on as a notification, so the card knows nothing of the
 * screen that holds it.
 */
#include "Yovenaiphone/detail/YVSimilarQuestionFooterView.h"

#include <algorithm>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/detail/YVSingleSinilarQuestionView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

void YVSimilarQuestionFooterView::setupView() {
    // A copy of the subview list is walked, since each removal changes the list itself. Clearing
    // everything first lets setupView run again for new questions without stacking a second card
    // over the first.
    for (auto& v : std::vector(subviews())) v->removeFromSuperview();
    moreBar.reset();
    moreBtn.reset();
    // The card's own ground is white, like its bars (a coloured ground showed beside the more bar).
    setBackgroundColor(UIColor::whiteColor());
    setClipsToBounds(true);
    layer()->setCornerRadius(5);
    const double width = frame().size.width;

    auto titleBar = std::make_shared<UIView>(CGRectMake(0, 0, 310, kTitleHeight));
    titleBar->setBackgroundColor(UIColor::whiteColor());
    titleLabel = std::make_shared<UILabel>(CGRectMake(12, 9, 100, 20));
    titleLabel->setBackgroundColor(UIColor::clearColor());
    titleLabel->setTextColor(colorFromHexString("#333333"));
    titleLabel->setFont(UIFont::boldSystemFontOfSize(16));
    titleLabel->setText("相关知识");
    titleBar->addSubview(titleLabel);
    auto line = std::make_shared<UIImageView>(UIImage::imageNamed("splittedLine.png"));
    line->setFrame(CGRectMake(0, 36.5, 310, 0.5));
    titleBar->addSubview(line);
    addSubview(titleBar);
    double rememberY = kTitleHeight;

    const size_t rows = std::min(similarQuestionArray.size(), kMaxRows);
    for (size_t i = 0; i < rows; ++i) {
        auto row = YVSingleSinilarQuestionView::loadFromInterfaceFile();
        const CGRect f = row->frame();
        row->setFrame(CGRectMake(f.origin.x, rememberY, f.size.width, f.size.height));
        row->initViewWithQuestion(similarQuestionArray[i]);
        // The row's height is read only after initViewWithQuestion, which fits it to the title;
        // before that it is still the height the row was loaded with.
        rememberY += row->frame().size.height;
        addSubview(row);
    }

    if (similarQuestionArray.size() >= kMaxRows) {
        moreBar = std::make_shared<UIView>(CGRectMake(5, rememberY, 310, kMoreBarHeight));
        moreBar->setBackgroundColor(colorFromHexString("#fdfdfd"));
        moreBtn = UIButton::buttonWithType(UIButtonType::Custom);
        moreBtn->setFrame(CGRectMake(235, 7, 70, 20));
        moreBtn->setTitle("更多", UIControlStateNormal);
        moreBtn->setImage(UIImage::imageNamed("iconDir.png"), UIControlStateNormal);
        moreBtn->titleLabel()->setFont(UIFont::systemFontOfSize(15));
        moreBtn->setBackgroundColor(UIColor::clearColor());
        // The arrow stands at the button's right end (left inset = width − 13) with the title ending
        // 4 points before it; from a left-aligned start both insets count in full.
        const double arrowX = moreBtn->frame().size.width - 13;
        auto arrow = moreBtn->currentImage();
        const double arrowWidth = arrow ? arrow->size().width : 0;
        // Measured after the title and font are set, as both decide the width.
        const double titleWidth = moreBtn->titleLabel()->sizeThatFits(CGSizeZero).width;
        moreBtn->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Left);
        moreBtn->setImageEdgeInsets(UIEdgeInsetsMake(0, arrowX, 0, 0));
        // The title of a left-aligned button starts behind its image, so the image width is taken
        // off as well. With a 13-point arrow and a 30-point title, arrowX is 70 − 13 = 57 and the
        // inset 57 − 4 − 30 − 13 = 10: the title runs from 23 to 53, 4 points before the arrow.
        moreBtn->setTitleEdgeInsets(UIEdgeInsetsMake(0, arrowX - 4 - titleWidth - arrowWidth, 0, 0));
        moreBtn->setTitleColor(colorWithRGBAHex(0x0c82daff), UIControlStateNormal);
        moreBtn->addTarget(self<YVSimilarQuestionFooterView>(), &YVSimilarQuestionFooterView::showMoreClick,
                           UIControlEventTouchUpInside);
        moreBar->addSubview(moreBtn);
        addSubview(moreBar);
        rememberY += kMoreBarHeight;
    }
    const CGRect f = frame();
    // Position and width stay, only the height follows the content: three rows of 70 points give
    // 37 + 210 + 35 = 282.
    setFrame(CGRectMake(f.origin.x, f.origin.y, width, rememberY));
}

void YVSimilarQuestionFooterView::showMoreClick() {
    NSNotificationCenter::defaultCenter().postNotificationName(kShowAllSimilarNotification);
}
