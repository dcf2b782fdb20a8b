/*
 * Shows a number on a badge that resizes itself around the text. The label and background come
 * from subViewLayout, which the frame constructor runs at once and an interface file's badge runs
 * in awakeFromNib; until then setNumber does nothing.
 */
#include "Yovenaiphone/widgets/YVScoreView.h"

#include <cmath>

#include "platform/graphics/UIImage.h"

YVScoreView::YVScoreView(const CGRect& frame) : UIImageView(frame) { subViewLayout(); }

YVScoreView::YVScoreView(yv::InterfaceFile file) : UIImageView(file.frame) {}

void YVScoreView::subViewLayout() {
    setClipsToBounds(true);
    // Half the width becomes the left cap, cut to whole points: a picture 21 wide gets a cap of
    // 10.
    if (auto picture = UIImage::imageNamed("score_x.png"))
        setImage(picture->stretchableImageWithLeftCapWidth(static_cast<int>(std::trunc(picture->size().width / 2)), 0));
    numLabel = std::make_shared<UILabel>(CGRectZero);
    numLabel->setBackgroundColor(UIColor::clearColor());
    numLabel->setTextColor(UIColor::whiteColor());
    numLabel->setFont(UIFont::boldSystemFontOfSize(9));
    numLabel->setTextAlignment(NSTextAlignment::Left);
    addSubview(numLabel);
}

void YVScoreView::setNumber(const std::string& number) {
    if (!numLabel) return;
    numLabel->setText(number);
    // The width is limited to 60 while the height is practically unbounded.
    const CGSize size = numLabel->sizeThatFits(CGSizeMake(kMaxNumberWidth, 3.4028234663852886e38));
    numLabel->setFrame(CGRect{CGPointMake(8, 1.3), size});
    numLabel->setTextAlignment(NSTextAlignment::Left);
    CGRect f = frame();
    // 8 points before the number and 3 after it make the 11: a number 20 wide gives a badge of 31.
    f.size = CGSizeMake(size.width + 11, kHeight);
    setFrame(f);
}

std::optional<std::string> YVScoreView::offerScoreImageName(int64_t score) {
    switch (score) {
        case 5:
        case 10:
        case 20:
        case 50:
        case 100:
            return "score" + std::to_string(score) + ".png";
        default:
            return std::nullopt;
    }
}
